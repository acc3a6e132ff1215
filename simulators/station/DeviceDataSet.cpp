/*
 * Builds the server data set for a list of simulated transmitters: one object group, then an
 * object and a device record for each transmitter whose station state is known, linked to each
 * other by IDs derived from a running count.
 */
#include "DeviceDataSet.h"

#include <string>

namespace stationsim {

DataSet DataSetOfDevices(const std::vector<devsim::DeviceScenario>& devices) {
    constexpr int64_t kAlarmState = 0x1000000;
    DataSet data;
    data.objectGroups.push_back(SimRecord(RecordKind::ObjectGroup)
                                    .Set("ID", 1)
                                    .Set("Number", 1)
                                    .SetText("Name", "Группа 1"));
    // n counts only the included transmitters. With devices [unknown, ID 7 in alarm], the one
    // object gets ID 101, Number 1 and DeviceID 201, and its device record gets ID 201 and Number
    // 7.
    int n = 0;
    for (const devsim::DeviceScenario& device : devices) {
        if (device.station == devsim::StationState::kUnknown) {
            continue;
        }
        ++n;
        const bool alarm = device.station == devsim::StationState::kAlarm;
        const std::string number = std::to_string(device.deviceId);
        data.objects.push_back(SimRecord(RecordKind::Object)
                                   .Set("ID", 100 + n)
                                   .Set("Group", 1)
                                   .Set("Number", n)
                                   .Set("DeviceID", 200 + n)
                                   .SetText("Name", "Объект " + number)
                                   .SetText("Settings", alarm ? "Timer.2=30" : "")
                                   .Set("State", alarm ? kAlarmState : 0));
        data.devices.push_back(SimRecord(RecordKind::Device)
                                   .Set("ID", 200 + n)
                                   .Set("Number", device.deviceId)
                                   .SetText("Name", "Прибор " + number));
    }
    return data;
}

}  // namespace stationsim
