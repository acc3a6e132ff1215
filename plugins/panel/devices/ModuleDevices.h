#pragma once

#include <string>
#include <vector>

#include "common/devices/NotificationChannels.h"
#include "panel/devices/PanelDevice.h"

// The extension modules (kind "EXT") and the control-group bus (kind "BUS"). Each class serves
// the type ids its name covers; the parameter and command tables come from the module tables.

// "EXT.LN.01" (the Ethernet and telephone-line blocks of the transmitters, with the channel bits
// 0 and 1) and "EXT.ETHERNET" (its own 32-byte block, no notification channels).
class CDevice_EXT_Ethernet final : public CPanelDevice, public CNotificationChannels {
public:
    explicit CDevice_EXT_Ethernet(Allocator& allocator);

    int32_t GetChannelWriteCode(int bit) const override;

private:
    bool IsLanModule() const;
};

// "EXT.RIROVID", the radio-system converter: partition numbers and remotely switched outputs
// for the program's queries, no command; "EXT.VR.01": the radio system's partition tables in
// the 1024-byte block of commands 157 and 158.
class CDevice_EXT_Rirovid final : public CPanelDevice {
public:
    // The address the program gives the converter when the user adds it.
    static constexpr std::string_view kLogicalAddress = "129";

    explicit CDevice_EXT_Rirovid(Allocator& allocator);

    // The converter: kinds 2 (its partition numbers), 3 (take the numbers of the input) and 4
    // (outputs marked for remote control). The module answers like the base.
    bool Query(PluginQuery& query) override;

    // The partition numbers that the siblings of the same transmitter use (host callback code 4);
    // false, and nothing appended, without an "ID" or an answer.
    bool QueryBusyPartitions(std::vector<int32_t>& numbers) const;

private:
    bool IsConverter() const;
};

// "EXT.PX", the telephone module: one 40-byte block of commands 23 and 24.
class CDevice_EXT_PX final : public CPanelDevice {
public:
    explicit CDevice_EXT_PX(Allocator& allocator);
};

// "EXT.KA.01", the radio-interface module: a tree node without parameters or commands.
class CDevice_EXT_Altonica final : public CPanelDevice {
public:
    explicit CDevice_EXT_Altonica(Allocator& allocator);
};

// "BUS.CONTROL", the control-group bus: the indexes that the user gives the remotely switched
// outputs of the panels and modules of the same transmitter.
class CDevice_BUS_Control final : public CPanelDevice {
public:
    explicit CDevice_BUS_Control(Allocator& allocator);

    // Kind 5: every reported output that has an index, with the index in byte 0.
    bool Query(PluginQuery& query) override;

    // The outputs of the panels and modules of the same transmitter (host callback code 5);
    // false, and nothing appended, without an "ID" or an answer.
    bool QueryOutputs(std::vector<ControlOutputRecord>& records) const;
    // The device record of another object (host callback code 6), whose first bytes name it.
    bool QueryDeviceName(int32_t objectId, DeviceRecord& record) const;

    int GetOutputIndex(int address, int output) const;
    bool IsIndexUsed(int index) const;
    // Replaces or appends the output's item of the index list and stores it with notification.
    bool SetOutputIndex(int address, int output, int index);
};
