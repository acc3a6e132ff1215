#pragma once

#include "panel/pages/PanelPage.h"
#include "widgets/EditableList.h"

class QCheckBox;

namespace panel::tolb {

// "Настройка каналов" of the analogue-channel panel: the general power switch and one row per
// measuring channel with its mode, power, events, coefficients and thresholds.
class CFrame_Control : public CPanelPage {
public:
    CFrame_Control();

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void ShowChannel(int row, const std::string& value);
    void OnCellChanged(int row, int column, int endingKey);

    CEditableList* list_ = nullptr;
    QCheckBox* systemPower_ = nullptr;
};

}  // namespace panel::tolb
