// Records of event-log answers (command 64): each record of a line takes at least 6 bytes, and
// every line is valid UTF-8; every value type formats any value bytes.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/Cp1251.h"
#include "jobs/EventRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const int valueType = input.Byte() % 10;
    const std::span<const uint8_t> records = input.Rest();
    const std::vector<std::string> lines = DecodeEventRecords(records);
    fuzz::Check(lines.size() * 6 <= records.size(), "more event lines than records");
    for (std::string line : lines) {
        fuzz::Check(!RepairUtf8(line), "an event line is no UTF-8", line);
    }
    FormatEventValue(valueType, records.first(std::min<size_t>(records.size(), 9)));
    return 0;
}
