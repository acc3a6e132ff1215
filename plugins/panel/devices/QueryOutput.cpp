#include "devices/QueryOutput.h"

#include <algorithm>

#include "base/Cp1251.h"

ControlOutputRecord MakeOutputRecord(int outputNumber, std::string_view name) {
    ControlOutputRecord record{};
    record.outputNumber = static_cast<uint8_t>(outputNumber);
    std::string_view cut = CutUtf8(name, sizeof record.name - 1);
    std::copy(cut.begin(), cut.end(), record.name);
    return record;
}

bool WriteQueryRecords(PluginQuery& query, const std::vector<ControlOutputRecord>& records) {
    return WriteQueryOutput(query, records.data(), records.size() * sizeof(ControlOutputRecord));
}

bool WriteQueryInts(PluginQuery& query, const std::vector<int32_t>& values) {
    return WriteQueryOutput(query, values.data(), values.size() * sizeof(int32_t));
}
