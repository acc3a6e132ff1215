/*
 * Simulates a transmitter's event log for tests. The events namespace builds records in the log's
 * byte format. CEventLogDevice keeps banks of records in a State and installs handlers for
 * commands 63 (open), 64 (read) and 65 (clear) into a CDeviceEngine. The object and the handlers
 * share the State through a shared_ptr, so tests configure the log and read back requested
 * positions under the same lock, and the handlers outlive the object. InstallEndlessEventLog
 * instead installs a log that never runs out.
 */
#include "EventLogDevice.h"

#include <algorithm>

#include "SimWire.h"

namespace devsim {

namespace events {

// Fields from bit 0 up: year minus 2000 (6 bits), month (4), day (5), hour (5), minute (6), second
// (6). Example: year 2001, month 1, day 1, midnight packs to 1 | 64 | 1024 = 0x441. Nothing is
// range-checked, so each value must fit its width.
uint32_t PackTime(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<uint32_t>(year - 2000) | static_cast<uint32_t>(month) << 6 |
           static_cast<uint32_t>(day) << 10 | static_cast<uint32_t>(hour) << 15 |
           static_cast<uint32_t>(minute) << 20 | static_cast<uint32_t>(second) << 26;
}

// Type byte 2, then the fields in order at fixed widths, 22 bytes in all before the value, whose
// length sits in the byte just ahead of it.
std::vector<uint8_t> DeviceEvent(uint32_t time, uint32_t transmitterId, uint8_t partition,
                                 uint16_t messageId, uint32_t deviceId, uint8_t address,
                                 uint8_t deviceType, uint16_t code, uint8_t valueType,
                                 const std::vector<uint8_t>& value) {
    std::vector<uint8_t> record{2};
    PutU32(record, time);
    PutU32(record, transmitterId);
    record.push_back(partition);
    PutU16(record, messageId);
    PutU32(record, deviceId);
    record.push_back(address);
    record.push_back(deviceType);
    PutU16(record, code);
    record.push_back(valueType);
    record.push_back(static_cast<uint8_t>(value.size()));
    record.insert(record.end(), value.begin(), value.end());
    return record;
}

// Type 7: time, code, value type, value length and value, 9 bytes before the value.
std::vector<uint8_t> OwnEvent(uint32_t time, uint16_t code, uint8_t valueType,
                              const std::vector<uint8_t>& value) {
    std::vector<uint8_t> record{7};
    PutU32(record, time);
    PutU16(record, code);
    record.push_back(valueType);
    record.push_back(static_cast<uint8_t>(value.size()));
    record.insert(record.end(), value.begin(), value.end());
    return record;
}

// Type 8: time, a length byte and the text, copied as given in windows-1251.
std::vector<uint8_t> TextEvent(uint32_t time, const std::string& cp1251Text) {
    std::vector<uint8_t> record{8};
    PutU32(record, time);
    record.push_back(static_cast<uint8_t>(cp1251Text.size()));
    record.insert(record.end(), cp1251Text.begin(), cp1251Text.end());
    return record;
}

// A record the reader has to step over: type 1 takes 20 bytes after the type byte, type 3 takes 7,
// any other type 9, all filled with 0xEE.
std::vector<uint8_t> SkippedRecord(uint8_t type) {
    size_t length = type == 1 ? 20 : type == 3 ? 7 : 9;
    std::vector<uint8_t> record(1 + length, 0xEE);
    record[0] = type;
    return record;
}

}  // namespace events

namespace {

constexpr int kOpenCode = 63;
constexpr int kReadCode = 64;
constexpr int kClearCode = 65;
// Page answer header: next position (4 bytes) and record count (2).
constexpr size_t kPageHeader = 6;

}  // namespace

struct CEventLogDevice::State {
    std::mutex lock;
    std::map<int, std::vector<std::vector<uint8_t>>> banks;
    EventLogEnd end = EventLogEnd::kSamePosition;
    size_t pageSize = 8;
    uint32_t start = kPositionBase;
    std::vector<uint32_t> readPositions;

    // operator[] creates an empty bank for an unknown number and changes the map, so callers hold
    // the lock.
    const std::vector<std::vector<uint8_t>>& Bank(int bank) {
        return banks[bank];  // an unknown bank is empty
    }

    // Data: maximum count (2 bytes) and bank number. The window offered is the last maxCount
    // records: 10 records with maxCount 4 give start kPositionBase + 6 and count 4, while 3
    // records give kPositionBase and 3. Fewer than 3 data bytes answer result 1.
    SimAnswer Open(const std::vector<uint8_t>& data) {
        if (data.size() < 3) {
            return {1, {}};
        }
        std::lock_guard<std::mutex> guard(lock);
        const size_t maxCount = ReadU16(data.data());
        const size_t total = Bank(data[2]).size();
        start = kPositionBase + static_cast<uint32_t>(total > maxCount ? total - maxCount : 0);
        SimAnswer answer;
        PutU32(answer.data, start);
        PutU16(answer.data, static_cast<uint16_t>(std::min(total, maxCount)));
        return answer;
    }

    // Data: position (4 bytes), maximum answer size (2) and bank. Records are taken from position
    // - kPositionBase while the page has fewer than pageSize and the 6-byte header plus records
    // fit maxBytes. Three 10-byte records with maxBytes 26 give two: sizes 16 and 26 fit, 36 would
    // not. Positions below kPositionBase read nothing.
    SimAnswer Read(const std::vector<uint8_t>& data) {
        if (data.size() < 7) {
            return {1, {}};
        }
        std::lock_guard<std::mutex> guard(lock);
        const uint32_t position = ReadU32(data.data());
        const size_t maxBytes = ReadU16(data.data() + 4);
        const auto& records = Bank(data[6]);
        // Every read with enough data bytes is logged, including reads that return nothing.
        readPositions.push_back(position);
        size_t index = position >= kPositionBase ? position - kPositionBase : records.size();
        std::vector<uint8_t> page;
        size_t count = 0;
        while (index < records.size() && count < pageSize &&
               kPageHeader + page.size() + records[index].size() <= maxBytes) {
            page.insert(page.end(), records[index].begin(), records[index].end());
            ++index;
            ++count;
        }
        SimAnswer answer;
        // Nothing to send, either at the end or because the first record alone is too big.
        // kSamePosition answers the same position with count 1 and no records; the other end mode
        // answers the next position with count 0.
        if (count == 0) {
            const bool samePosition = end == EventLogEnd::kSamePosition;
            PutU32(answer.data, samePosition ? position : position + 1);
            PutU16(answer.data, samePosition ? 1 : 0);
            return answer;
        }
        PutU32(answer.data, kPositionBase + static_cast<uint32_t>(index));
        PutU16(answer.data, static_cast<uint16_t>(count));
        answer.data.insert(answer.data.end(), page.begin(), page.end());
        return answer;
    }

    // Erases the whole bank; an empty data block answers result 1.
    SimAnswer Clear(const std::vector<uint8_t>& data) {
        if (data.empty()) {
            return {1, {}};
        }
        std::lock_guard<std::mutex> guard(lock);
        banks.erase(data[0]);
        return {};
    }
};

CEventLogDevice::CEventLogDevice() : state_(std::make_shared<State>()) {}

void CEventLogDevice::SetBank(int bank, std::vector<std::vector<uint8_t>> records) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->banks[bank] = std::move(records);
}

void CEventLogDevice::SetEnd(EventLogEnd end) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->end = end;
}

void CEventLogDevice::SetPageSize(size_t records) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // At least one record per page, so a read can always advance while room allows.
    state_->pageSize = std::max<size_t>(records, 1);
}

// Each handler holds its own copy of the shared_ptr; installing replaces any handlers already set
// for codes 63 to 65.
void CEventLogDevice::Install(CDeviceEngine& engine) {
    std::shared_ptr<State> state = state_;
    engine.SetCommandHandler(kOpenCode, [state](const SimRequest& request) {
        return std::optional<SimAnswer>(state->Open(request.data));
    });
    engine.SetCommandHandler(kReadCode, [state](const SimRequest& request) {
        return std::optional<SimAnswer>(state->Read(request.data));
    });
    engine.SetCommandHandler(kClearCode, [state](const SimRequest& request) {
        return std::optional<SimAnswer>(state->Clear(request.data));
    });
}

std::vector<uint32_t> CEventLogDevice::GetReadPositions() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->readPositions;
}

std::vector<std::vector<uint8_t>> CEventLogDevice::GetBank(int bank) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    auto it = state_->banks.find(bank);
    // Uses find rather than Bank, so asking for an unknown bank does not create it.
    return it != state_->banks.end() ? it->second : std::vector<std::vector<uint8_t>>();
}

// Open always answers position 0 and count bytes FF FF. Read answers a next position whose first
// byte flips between 0 and 1, depending on whether the requested position's first byte is 0, so
// successive reads never reach an end. Each page holds recordsPerPage own-event records with value
// bytes 0 upward.
void InstallEndlessEventLog(CDeviceEngine& engine, int recordsPerPage) {
    engine.SetCommandHandler(kOpenCode, [](const SimRequest&) {
        return std::optional<SimAnswer>(SimAnswer{0, {0, 0, 0, 0, 0xFF, 0xFF}});
    });
    engine.SetCommandHandler(kReadCode, [recordsPerPage](const SimRequest& request) {
        const uint8_t next = request.data.empty() || request.data[0] != 0 ? 0 : 1;
        std::vector<uint8_t> page = {next, 0, 0, 0, 1, 0};
        const uint32_t time = events::PackTime(2013, 4, 21, 5, 42, 7);
        for (int i = 0; i < recordsPerPage; ++i) {
            auto record = events::OwnEvent(time, 1026, 1, {static_cast<uint8_t>(i)});
            page.insert(page.end(), record.begin(), record.end());
        }
        return std::optional<SimAnswer>(SimAnswer{0, std::move(page)});
    });
}

}  // namespace devsim
