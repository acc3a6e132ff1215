// How CDeviceHelper keeps other programs from its files: the store's lock, held as long as the
// helper lives, and the files a save finds changed by another program.
#include <new>
#include <string>

#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/FileKeptAside.h"

bool CDeviceHelper::HoldStore() {
    if (storeLock_.GetState() == CFileLock::State::kHeld) {
        return true;
    }
    // The lock lies beside the file itself, so that folders whose store is a link to one file
    // share it: ".<name>.lock", hidden.
    const std::string path = GetStorePath();
    std::string file;
    if (!FollowLinks(path, file)) {
        file = path;
    }
    const size_t name = file.rfind('/') + 1;  // 0 without a folder
    const std::string lockPath = file.substr(0, name) + "." + file.substr(name) + ".lock";
    switch (storeLock_.Take(lockPath)) {
        case CFileLock::State::kHeldElsewhere:
            storeWritable_ = false;
            return false;
        case CFileLock::State::kUnavailable:
            connector_.LogSystemError(
                "Cannot lock " + lockPath + ", so another copy of the program may open the store",
                storeLock_.GetError());
            return true;
        default:
            return true;
    }
}

void CDeviceHelper::TellFileKeptAside(const std::string& path, const std::string& aside,
                                      const char* consequence) {
    try {
        connector_.LogFailure("Changed on disk since the program read or wrote it: " + path,
                              "kept as " + aside);
    } catch (const std::bad_alloc&) {
        // Only the log line is lost.
    }
    ::TellFileKeptAside(ui_, path, aside, consequence);
}
