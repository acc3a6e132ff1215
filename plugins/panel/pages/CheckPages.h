#pragma once

#include "panel/pages/ControlPanelPageModels.h"
#include "panel/pages/PanelPage.h"

class QComboBox;

namespace panel::pkp {

// "Контроль питания": the power-supply checks.
class CFrame_Power : public CPanelPage {
public:
    explicit CFrame_Power(const ControlPanelPageModel& model);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    const ControlPanelPageModel& model_;
};

// "Дополнительно": tamper control and the delayed-alarm event; on "PKP.DRV.05.02" also the
// panel relay's inversion and tactic.
class CFrame_Extended : public CPanelPage {
public:
    explicit CFrame_Extended(const ControlPanelPageModel& model);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    const ControlPanelPageModel& model_;
    QComboBox* relayTactic_ = nullptr;
};

}  // namespace panel::pkp
