/*
 * Packs the answers of the family queries. Output records get a zeroed, length-limited name, and
 * lists are written all-or-nothing into the caller's buffer.
 */
#include "panel/devices/QueryOutput.h"

#include <algorithm>

#include "base/Cp1251.h"

ControlOutputRecord MakeOutputRecord(int outputNumber, std::string_view name) {
    // Value-initialized, so the name is zero-padded. It always ends in a zero byte, because at
    // most its size minus one bytes are copied.
    ControlOutputRecord record{};
    record.outputNumber = static_cast<uint8_t>(outputNumber);
    std::string_view cut = CutUtf8(name, sizeof record.name - 1);
    std::copy(cut.begin(), cut.end(), record.name);
    return record;
}

namespace {

// A refused answer leaves the caller's output length as it was.
bool WriteWholeAnswer(PluginQuery& query, const void* data, size_t size) {
    // A missing or too-small buffer is refused before anything is written, so a partial list is
    // never returned.
    if (query.output == nullptr || size > query.outputSize) {
        return false;
    }
    return WriteQueryOutput(query, data, size);
}

}  // namespace

bool WriteQueryRecords(PluginQuery& query, const std::vector<ControlOutputRecord>& records) {
    return WriteWholeAnswer(query, records.data(), records.size() * sizeof(ControlOutputRecord));
}

bool WriteQueryInts(PluginQuery& query, const std::vector<int32_t>& values) {
    return WriteWholeAnswer(query, values.data(), values.size() * sizeof(int32_t));
}
