#pragma once

#include <QList>
#include <vector>

#include "panel/pages/ControlPanelPageModels.h"
#include "panel/pages/PanelPage.h"
#include "widgets/EditableList.h"

namespace panel::pkp {

// "Выходы управления": one row per control output with its tactic, duration, line check and,
// on some models, inversion.
class CFrame_Control : public CPanelPage {
public:
    explicit CFrame_Control(const ControlPanelPageModel& model);

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void ShowDuration(int row, bool hasDuration);
    void OnCellChanged(int row, int column, int endingKey);

    const OutputsModel& model_;
    CEditableList* list_ = nullptr;
    int durationColumn_ = 2;
    int controlColumn_ = -1;
    int inversionColumn_ = -1;
    QList<CListChoice> durations_;
    std::vector<int> durationIndex_;  // the duration entry of each row, kept while it is hidden
};

}  // namespace panel::pkp
