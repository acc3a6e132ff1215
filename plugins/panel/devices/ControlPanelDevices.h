#pragma once

#include <vector>

#include "panel/codecs/ControlPanelModels.h"
#include "panel/devices/PanelDevice.h"

// The control panels (kind "PKP"): loops, power checks, tamper, control outputs and, on the
// analogue-channel panel, the measuring channels. One class serves every model; what differs
// comes from the model's row in the table of control-panel models, found by the type id.
class CControlPanelDevice : public CPanelDevice {
public:
    explicit CControlPanelDevice(Allocator& allocator);

    // Query kinds 0 (take the lowest free loop window), 1 (own loop numbers) and 4 (remotely
    // switched outputs); any other kind succeeds and writes nothing.
    bool Query(PluginQuery& query) override;

    const panel::ControlPanelModel& GetModel() const { return model_; }

    // The loop numbers of the other panels of the same transmitter and partition (host callback
    // code 3); false, and nothing appended, without an "ID" or an answer.
    bool CollectSiblingLoopNumbers(std::vector<int>& numbers) const;
    // The starts of every free window of this panel's loop count, lowest first.
    void FindFreeLoopWindows(std::vector<int>& starts) const;
    // This panel's own loop numbers, from its first loop number on.
    void ListLoopNumbers(std::vector<int>& numbers) const;

private:
    void AddBlocks();
    bool TakeFirstLoopNumber();
    bool ReportLoopNumbers(PluginQuery& query) const;
    bool ReportOutputs(PluginQuery& query) const;

    const panel::ControlPanelModel& model_;
};

// The device classes of the control-panel plug-ins.
class CDevice_PKP_IrvakR6 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_DRV_05_02 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_IrvakN3 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_IrvakL3 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_LMR_01 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_PV_01 final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
class CDevice_PKP_TOLB final : public CControlPanelDevice {
public:
    using CControlPanelDevice::CControlPanelDevice;
};
