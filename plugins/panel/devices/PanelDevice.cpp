/*
 * Gives the panel device classes their setup from data and their command dispatch. A subclass
 * constructor registers parameters through AddParameterTable, fills the command and name tables,
 * and adds blocks. ProcessCommand then routes each code to the first block whose write or read
 * code matches. The two host helpers ask the program about this object by its object ID.
 */
#include "panel/devices/PanelDevice.h"

#include <cstring>
#include <string>

CPanelDevice::CPanelDevice(Allocator& allocator) : CDevice(allocator), values_(*this) {}

bool CPanelDevice::ProcessCommand(int32_t code, CommandDirection direction,
                                  std::span<uint8_t> block, uint32_t& length) {
    // Cleared first, so a refused code and the two do-nothing directions below all report zero
    // bytes.
    length = 0;
    for (const BlockCommand& command : blocks_) {
        if (code == command.writeCode) {
            // The answer to a write carries nothing, so parsing it succeeds without touching the
            // parameters. In the same way, building a read request below succeeds with no data.
            return direction == CommandDirection::Parse || command.build(block, length);
        }
        if (code == command.readCode) {
            return direction == CommandDirection::Build || command.parse(block, length);
        }
    }
    return false;
}

void CPanelDevice::AddParameterTable(const std::function<panel::ParameterTable()>& make) {
    ShareTypeParameters([this, &make] { AddParameters(make()); });
}

void CPanelDevice::AddParameters(const panel::ParameterTable& table) {
    for (const panel::GroupDef& group : table.groups) {
        AddParameterGroup(group.id, group.caption);
    }
    for (const panel::ParameterDef& p : table.parameters) {
        // A parameter without choices is plain. Otherwise its labels and values are split into two
        // parallel lists in table order, so label k pairs with value k.
        if (p.choices.empty()) {
            AddParameter(p.id, p.group, p.caption, p.command, p.defaultValue, p.flag);
            continue;
        }
        std::vector<std::string> labels;
        std::vector<std::string> values;
        for (const panel::ParameterChoice& choice : p.choices) {
            labels.push_back(choice.label);
            values.push_back(choice.value);
        }
        AddChoiceParameter(p.id, p.group, p.caption, p.command, std::move(labels),
                           std::move(values), p.defaultValue, p.flag);
    }
}

void CPanelDevice::SetCommandTable(const std::vector<panel::CommandCode>& commands) {
    // Cleared first, so a second call replaces the table instead of appending to it.
    commandTable_.clear();
    for (const panel::CommandCode& command : commands) {
        commandTable_.push_back({command.code, static_cast<uint32_t>(command.mask)});
    }
}

bool CPanelDevice::AskHostAboutSelf(int32_t code, std::vector<uint8_t>& answer) const {
    int32_t objectId = 0;
    // Cleared before asking, so a failed call leaves the answer empty instead of holding stale
    // bytes.
    answer.clear();
    return GetObjectId(objectId) && AskHost(code, objectId, answer);
}

bool CPanelDevice::AskHostForInts(int32_t code, std::vector<int32_t>& values) const {
    std::vector<uint8_t> answer;
    if (!AskHostAboutSelf(code, answer)) {
        return false;
    }
    // Only whole 32-bit values are read: a 9-byte answer gives two integers and its last byte is
    // dropped. The memcpy copies them out of the byte buffer without unaligned reads.
    std::vector<int32_t> read(answer.size() / sizeof(int32_t));
    if (!read.empty()) {
        std::memcpy(read.data(), answer.data(), read.size() * sizeof(int32_t));
    }
    // Appended, not replaced; on a failed ask above, values is left as it was.
    values.insert(values.end(), read.begin(), read.end());
    return true;
}
