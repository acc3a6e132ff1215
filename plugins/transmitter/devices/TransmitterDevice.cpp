/*
 * Implements the device object of every transmitter model. The constructor picks the model by the
 * object's type id and registers its parameter table. ProcessCommand routes each code either to
 * the password exchange or to the model's block list. A built password is held pending and is
 * stored as the configured password only when the answer to the same code arrives. Other blocks
 * are encoded on their write code and decoded from the answer of the following code.
 */
#include "transmitter/devices/TransmitterDevice.h"

#include "common/codecs/BlockLayout.h"
#include "common/devices/DeviceParameters.h"
#include "transmitter/devices/PasswordProvider.h"

using BlockCodecs::BlockLayout;

// FindTransmitterModel throws for a type id the class lacks, so construction fails. `model_`
// refers into a static table that outlives the object.
CTransmitterDevice::CTransmitterDevice(Allocator& allocator,
                                       std::span<const TransmitterModel> models)
    : CDevice(allocator), model_(FindTransmitterModel(models, GetTypeId())) {
    ShareTypeParameters([this] { model_.addParameters(*this); });
}

bool CTransmitterDevice::ProcessCommand(int32_t code, CommandDirection direction,
                                        std::span<uint8_t> block, uint32_t& length) {
    const bool build = direction == CommandDirection::Build;
    // The password code is checked before the block list: 141 for command-set-141 models, 13
    // otherwise.
    if (code == GetPasswordCode()) {
        if (!build) {
            AcceptPassword();
            return true;
        }
        return BuildPassword(block, length);
    }
    CDeviceParameters params(*this);
    // For example, with TCP/IP block 145, building 145 encodes the parameters. The answer of 146
    // is decoded back into them, while building 146 or answering 145 changes nothing.
    for (const BlockLayout& layout : model_.blocks) {
        // Building a read code gives an empty payload; the answer of a write code carries
        // nothing to take in. Both succeed without touching anything.
        if (code == layout.writeCode) {
            if (!build) {
                return true;
            }
            // The fallback PIN is read again on each build, so a changed setting applies to the
            // next block.
            const std::string defaultPin = GetDefaultSimPin();
            return BlockCodecs::EncodeBlock(layout, params, block, &length,
                                            {.defaultSimPin = defaultPin});
        }
        if (code == layout.writeCode + 1) {
            if (!build) {
                BlockCodecs::DecodeBlock(layout, params, block, &length);
            }
            return true;
        }
    }
    // Codes matched by neither the password nor any block are refused.
    return false;
}

std::span<const CommandTableEntry> CTransmitterDevice::GetCommandTable() const {
    return model_.commands;
}

std::span<const std::string_view> CTransmitterDevice::GetNameTable() const {
    return model_.names;
}

void CTransmitterDevice::SetChannelBit(int bit, bool on, bool notify) {
    SetNotificationChannel(*this, bit, on, notify);
}

int32_t CTransmitterDevice::GetChannelWriteCode(int bit) const {
    return model_.channels.Of(bit);
}

int32_t CTransmitterDevice::GetPasswordCode() const {
    // Only PasswordBlock::k141 maps to 141; any other value gives 13.
    return model_.password == SpiCodecs::PasswordBlock::k141 ? 141 : 13;
}

bool CTransmitterDevice::BuildPassword(std::span<uint8_t> block, uint32_t& length) {
    // The size is checked before the user is asked, so no dialog appears for a block that cannot
    // hold the result.
    if (block.size() < SpiCodecs::GetPasswordBlockSize(model_.password)) {
        return false;
    }
    std::shared_ptr<CPasswordProvider> provider = GetPasswordProvider();
    if (provider == nullptr) {
        return false;
    }
    std::optional<std::string> password = provider->AskNewPassword();
    // The dialog does not confirm an empty password; a provider that returns one is refused.
    if (!password || password->empty()) {
        return false;
    }
    if (!SpiCodecs::EncodePassword(model_.password, *password, block, &length)) {
        return false;
    }
    // A second build before the answer replaces the earlier pending password.
    std::lock_guard lock(passwordLock_);
    pendingPassword_ = std::move(password);
    return true;
}

void CTransmitterDevice::AcceptPassword() {
    std::optional<std::string> password;
    {
        std::lock_guard lock(passwordLock_);
        // Swapping empties the pending slot, so a repeated answer does not store the password
        // again.
        password.swap(pendingPassword_);
    }
    if (password) {
        SetConfigValue(kPasswordKey, *password);
    }
}

std::string CTransmitterDevice::GetDefaultSimPin() const {
    std::string pin;
    // A missing key and an empty value both fall back to the codec's default PIN.
    if (!GetConfigValue(kDefaultSimPinKey, pin) || pin.empty()) {
        pin = BlockCodecs::kDefaultSimPin;
    }
    return pin;
}
