#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// A tree of delivered device types, as the program saves it: `transmitters` objects
// "SPI.Irvak.R6", each followed by its partition 1 ("PAR.Irvak.R6") and the
// `panelsPerPartition` control panels "PKP.Irvak.R6" of that partition (addresses from 1, the
// first the master), every object with every default parameter the program gives a new one, or,
// without `parameters`, with the fixed vars alone (Name, DeviceID, PID, Address, Partition,
// DeviceFlags, Version, PhoneNumber, Password): the densest store of objects there is.
struct RealStoreShape {
    int transmitters = 1000;
    int panelsPerPartition = 8;
    bool parameters = true;

    size_t ObjectCount() const {
        return static_cast<size_t>(transmitters) * static_cast<size_t>(2 + panelsPerPartition);
    }
};

// What the store gives the object of store ID `id` (from 1, in the store's order).
struct RealStoreObject {
    std::string type;
    std::string name;
    int deviceId;
    int pid;
    int address;
    int partition;
    int flags;
};
RealStoreObject RealStoreObjectOf(const RealStoreShape& shape, int id);

// Writes the store as devices.xml into `folder`: one object of each type is made by the program
// from the plug-ins of `pluginFolder`, and copied with the identities of the whole tree. False
// when the plug-ins could not make them or the file could not be written.
bool WriteRealStore(const std::string& folder, const std::string& pluginFolder,
                    const RealStoreShape& shape);

}  // namespace testsupport
