// Event-log answers (command 64): the records after the 6-byte position header become lines;
// every value type formats any value bytes.
#include "FuzzInput.h"
#include "jobs/EventRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const int valueType = input.Byte() % 10;
    const std::span<const uint8_t> records = input.Rest();
    for (const std::string& line : DecodeEventRecords(records)) {
        fuzz::Check(line.size() < 4 * records.size() + 64, "an event line longer than its record");
    }
    FormatEventValue(valueType, records.first(std::min<size_t>(records.size(), 9)));
    return 0;
}
