/*
 * Builds search records that keep each transmitter's name next to a lower-cased copy, and filters
 * those records. The name filter is lower-cased in the same way, so matching ignores letter case.
 * A non-empty name filter takes over, and the serial filter is then ignored.
 */
#include "ui/DeviceSearch.h"

#include "base/Cp1251.h"

SearchRecord MakeSearchRecord(int32_t deviceId, const std::string& name) {
    SearchRecord record{deviceId, name, name};
    ToLowerRussian(record.lowerName);
    return record;
}

std::vector<size_t> FilterSearchRecords(const std::vector<SearchRecord>& records,
                                        int32_t serialFilter, const std::string& nameFilter) {
    std::string lowerFilter = nameFilter;
    ToLowerRussian(lowerFilter);
    std::vector<size_t> shown;
    for (size_t n = 0; n < records.size(); ++n) {
        const SearchRecord& record = records[n];
        const bool match = !lowerFilter.empty()
                               ? record.lowerName.find(lowerFilter) != std::string::npos
                               : serialFilter <= 0 || serialFilter == record.deviceId;
        if (match) {
            shown.push_back(n);
        }
    }
    return shown;
}
