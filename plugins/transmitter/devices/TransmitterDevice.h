#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/devices/NotificationChannels.h"
#include "plugin_framework/Device.h"
#include "transmitter/devices/TransmitterModel.h"

// The configuration key through which the program hands a transmitter the PIN that an empty PIN
// parameter sends in the 160-byte SIM block; without it (or with an empty value) "8461" is sent.
inline constexpr std::string_view kDefaultSimPinKey = "DefaultSimPin";
// The configuration key of the connection password the program authenticates with.
inline constexpr std::string_view kPasswordKey = "Password";

// The device object of every transmitter model: builds its parameter table from the model and
// exchanges the model's blocks with the device.
//
// The connection password (command 141 or 13) is asked from the module's password provider when
// its block is built, and becomes the object's "Password" only once the device has accepted the
// block (the answer of that command), so a failed transfer leaves the old password in force.
class CTransmitterDevice : public CDevice, public CNotificationChannels {
public:
    CTransmitterDevice(Allocator& allocator, std::span<const TransmitterModel> models);

    bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                        uint32_t& length) override;
    std::span<const CommandTableEntry> GetCommandTable() const override;
    std::span<const std::string_view> GetNameTable() const override;

    // Sets or clears a bit of parameter 257 and, with `notify`, reports the write code of the
    // block that carries the bit.
    void SetChannelBit(int bit, bool on, bool notify);
    // The write code of the block that carries a channel bit in the model's command set, whether
    // or not the model has that block; -1 for a bit that no block of the set carries.
    int32_t GetChannelWriteCode(int bit) const override;

    const TransmitterModel& GetModel() const { return model_; }

private:
    int32_t GetPasswordCode() const;
    bool BuildPassword(std::span<uint8_t> block, uint32_t& length);
    void AcceptPassword();
    std::string GetDefaultSimPin() const;

    const TransmitterModel& model_;
    std::mutex passwordLock_;
    std::optional<std::string> pendingPassword_;
};
