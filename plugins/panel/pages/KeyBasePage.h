#pragma once

#include <string_view>

#include "panel/codecs/KeyBaseFile.h"
#include "panel/pages/PanelPage.h"
#include "panel/pages/PartitionPageModels.h"
#include "widgets/EditableList.h"

class QPushButton;

namespace panel::par {

// "База электронных ключей раздела": the partition's electronic keys (or keypad passwords) with
// their owners, and the key base saved to and loaded from a file.
class CFrame_Access : public CPanelPage {
public:
    explicit CFrame_Access(const PartitionPageModel& model);

    CEditableList* GetList() const { return list_; }

    // "Сохранить" and "Загрузить".
    void ExportKeys();
    void ImportKeys();

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    enum Column { kSlot, kKey, kOwner };

    KeyEntryMode GetMode() const;
    // The key column's text for a stored key.
    QString ShownKey(const std::string& key) const;
    void OnCellChanged(int row, int column, int endingKey);
    void Refuse(int row, const std::string& storedKey, const QString& message);
    // Stores the first lines of a key base file's bytes as they stand; the notice that names
    // those that hold no valid key, empty when all do.
    QString TakeImportedKeys(const QString& path, std::string_view bytes);

    const PartitionPageModel& model_;
    CEditableList* list_ = nullptr;
};

}  // namespace panel::par
