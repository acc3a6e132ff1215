#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the device search dialog looks through: one record per transmitter.
struct SearchRecord {
    int32_t deviceId = 0;
    std::string name;       // UTF-8
    std::string lowerName;  // the name with ASCII and Cyrillic letters in lower case
};

SearchRecord MakeSearchRecord(int32_t deviceId, const std::string& name);

// The indices of the records the dialog lists, in order. With a name filter, the records whose
// name contains it regardless of letter case; without one, every record when the serial filter
// is 0 or less, else the records with that DeviceID.
std::vector<size_t> FilterSearchRecords(const std::vector<SearchRecord>& records,
                                        int32_t serialFilter, const std::string& nameFilter);
