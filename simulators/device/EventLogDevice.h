#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceEngine.h"

namespace devsim {

// Builders of event records as the device keeps them (little-endian numbers after the type
// byte).
namespace events {

// Bits 0-5 year - 2000, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute, 26-31 second.
uint32_t PackTime(int year, int month, int day, int hour, int minute, int second);
// Type 2: an event of a device behind the transmitter.
std::vector<uint8_t> DeviceEvent(uint32_t time, uint32_t transmitterId, uint8_t partition,
                                 uint16_t messageId, uint32_t deviceId, uint8_t address,
                                 uint8_t deviceType, uint16_t code, uint8_t valueType,
                                 const std::vector<uint8_t>& value);
// Type 7: an event of the transmitter itself.
std::vector<uint8_t> OwnEvent(uint32_t time, uint16_t code, uint8_t valueType,
                              const std::vector<uint8_t>& value);
// Type 8: a text (windows-1251 bytes).
std::vector<uint8_t> TextEvent(uint32_t time, const std::string& cp1251Text);
// Types 1, 3 and 4, whose contents the program skips (20, 7 and 9 bytes).
std::vector<uint8_t> SkippedRecord(uint8_t type);

}  // namespace events

// How the device says that the log has no more events.
enum class EventLogEnd {
    kSamePosition,  // the next position equals the one asked for (the word stays nonzero)
    kZeroWord,      // the word is 0 (the next position still moves on)
};

// The transmitter's event log: banks of records that commands 63 (open: maximum count, bank),
// 64 (read: position, most answer bytes, bank) and 65 (clear: bank) work on. Positions count
// records from a base, so that they are not plain indices. The log opens at the latest records
// (at most the maximum count); a page holds whole records, at most the page size of them and at
// most the bytes asked for. Thread-safe.
class CEventLogDevice {
public:
    static constexpr uint32_t kPositionBase = 5000;

    CEventLogDevice();

    void SetBank(int bank, std::vector<std::vector<uint8_t>> records);
    void SetEnd(EventLogEnd end);
    void SetPageSize(size_t records);
    // Makes the engine answer commands 63, 64 and 65 through this log.
    void Install(CDeviceEngine& engine);

    // The positions command 64 asked for, in order.
    std::vector<uint32_t> GetReadPositions() const;
    std::vector<std::vector<uint8_t>> GetBank(int bank) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Makes the engine answer commands 63 and 64 as a device whose log never ends: it opens 65535
// events, and every page holds `recordsPerPage` records (type 7, code 1026), says that more follow
// and gives a next position that alternates between 0 and 1.
void InstallEndlessEventLog(CDeviceEngine& engine, int recordsPerPage);

}  // namespace devsim
