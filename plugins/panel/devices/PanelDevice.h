#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/devices/DeviceParameters.h"
#include "panel/codecs/ParameterTable.h"
#include "panel/codecs/ParameterValues.h"
#include "plugin_framework/Device.h"

// A command block of a device class: its write code builds it from the parameters, its read
// code takes the device's answer into them.
struct BlockCommand {
    int32_t writeCode;
    int32_t readCode;
    std::function<bool(std::span<uint8_t> buffer, uint32_t& length)> build;
    std::function<bool(std::span<const uint8_t> answer, uint32_t& length)> parse;
};

// Base of the panel-side device classes: the parameter table, command table and name table
// given as data, and the dispatch of command codes to their blocks.
class CPanelDevice : public CDevice {
public:
    // A write code builds its block (its answer carries nothing to take in); a read code parses
    // its answer (its request carries no data). False for a code without a block.
    bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                        uint32_t& length) override;
    std::span<const CommandTableEntry> GetCommandTable() const override { return commandTable_; }
    std::span<const std::string_view> GetNameTable() const override { return nameTable_; }

protected:
    explicit CPanelDevice(Allocator& allocator);

    // The parameter table `make` builds for this object's type id: built by the first object of
    // the type and shared by the later ones (CDevice::ShareTypeParameters).
    void AddParameterTable(const std::function<panel::ParameterTable()>& make);
    void SetCommandTable(const std::vector<panel::CommandCode>& commands);
    void SetNameTable(std::vector<std::string_view> typeIds) { nameTable_ = std::move(typeIds); }
    void AddBlock(BlockCommand block) { blocks_.push_back(std::move(block)); }
    // A block whose codecs take this device's parameter values first:
    // build(values, buffer, length) and parse(values, answer, length).
    template <typename Build, typename Parse>
    void AddCodec(int32_t writeCode, int32_t readCode, Build build, Parse parse) {
        AddBlock({writeCode, readCode,
                  [this, build](std::span<uint8_t> buffer, uint32_t& length) {
                      return build(Values(), buffer, length);
                  },
                  [this, parse](std::span<const uint8_t> answer, uint32_t& length) {
                      return parse(Values(), answer, length);
                  }});
    }

    panel::CParameterAccess& Values() { return values_; }
    const panel::CParameterAccess& Values() const { return values_; }

    // Asks the program about this object (host callback codes 3 to 7) with its object ID; false
    // without the configuration key "ID" or an answer.
    bool AskHostAboutSelf(int32_t code, std::vector<uint8_t>& answer) const;
    // The same for an answer of 32-bit integers, appended to `values` (an incomplete last one
    // is dropped).
    bool AskHostForInts(int32_t code, std::vector<int32_t>& values) const;

private:
    void AddParameters(const panel::ParameterTable& table);

    CDeviceParameters values_;  // the codecs' view of this object's parameters
    std::vector<BlockCommand> blocks_;
    std::vector<CommandTableEntry> commandTable_;
    std::vector<std::string_view> nameTable_;
};
