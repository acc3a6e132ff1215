#pragma once

#include <QIcon>
#include <QList>

#include "panel/pages/ControlPanelPageModels.h"
#include "panel/pages/PanelPage.h"
#include "widgets/EditableList.h"

class QLineEdit;
class QPushButton;

namespace panel::pkp {

// "Конфигурация": the loop table (type, fire strategy, flags), the first loop number with its
// picker and the delay before an event is formed.
class CFrame_Configuration : public CPanelPage {
public:
    explicit CFrame_Configuration(const ControlPanelPageModel& model);

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    enum Column { kNumber, kType, kStrategy, kFlags };

    void SetRowEditors(int row, int type, int attribute);
    void ShowLoopNumbers(int first);
    void OnCellChanged(int row, int column, int endingKey);
    void OnDelayChanged();
    void OnChooseStart();

    const ControlPanelPageModel& model_;
    CEditableList* list_ = nullptr;
    QLineEdit* delay_ = nullptr;
    QLineEdit* start_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QIcon securityIcon_;
    QIcon fireIcon_;
    QList<CListChoice> types_;
    QList<CListChoice> strategies_;
    QList<CListOption> flags_;
};

}  // namespace panel::pkp
