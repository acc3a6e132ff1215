#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/codecs/BlockLayout.h"
#include "common/codecs/ChannelBits.h"
#include "plugin_framework/Device.h"
#include "transmitter/codecs/TransmitterBlocks.h"

// Everything that sets one transmitter model apart: its parameter table, the blocks it
// exchanges with the device, its command table and the type ids that may be added below it.
struct TransmitterModel {
    std::string_view typeId;
    void (*addParameters)(CDevice& device);
    SpiCodecs::PasswordBlock password;  // command 141 or 13
    // The write code of the block that carries each bit of parameter 257.
    BlockCodecs::ChannelWriteCodes channels;
    // Every other block; each is written by its write code and read by the next code.
    std::vector<BlockCodecs::BlockLayout> blocks;
    std::span<const CommandTableEntry> commands;
    std::span<const std::string_view> names;
};

// The models of each device class.
std::span<const TransmitterModel> GetIrvakL3Models();  // L3-02, L3
std::span<const TransmitterModel> GetIrvakR6Models();  // W6-01, R3-03, R6-03; R6, R6-02, R3-02,
                                                       // R6CDMA, R6CDMA-02
std::span<const TransmitterModel> GetIrvakN3Models();
std::span<const TransmitterModel> GetLmr01Models();
std::span<const TransmitterModel> GetBur1Models();  // PV-02, PV-01

// The model of a type id among a class's models; throws std::invalid_argument when the class has
// no such model (the object is then not created).
const TransmitterModel& FindTransmitterModel(std::span<const TransmitterModel> models,
                                             std::string_view typeId);
