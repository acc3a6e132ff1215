#pragma once

#include <vector>

#include "panel/pages/PanelPage.h"
#include "panel/pages/PartitionPageModels.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace panel::par {

// "Конфигурация" of a partition: arming attempts, arming delay, arming by loop 1, the arming
// control method, the flags and, by model, the service code or the alarm restore time.
class CFrame_Configuration : public CPanelPage {
public:
    explicit CFrame_Configuration(const PartitionPageModel& model);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    struct BoundList {
        QComboBox* list;
        const ListBinding* binding;
    };

    void AddList(QWidget* page, QFormLayout* form, const ListBinding& binding);
    void OnListChanged(const BoundList& bound, int index);
    void LoadAttempts();
    void OnAttemptsChanged(int index);

    const PartitionPageModel& model_;
    QComboBox* attempts_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QLineEdit* serviceCode_ = nullptr;
    std::vector<BoundList> lists_;
};

}  // namespace panel::par
