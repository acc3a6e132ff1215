#include "jobs/TransferJobs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& data) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < kMinFirmwareFileSize || size > kMaxFirmwareFileSize) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    data.assign(static_cast<size_t>(size), 0);
    return static_cast<bool>(
        file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)));
}

// The event-log download and the firmware upload processors are not part of this build yet.
std::unique_ptr<SockTools::Win32::CThread> CreateEventLogWorker(CDeviceHelper& /*helper*/,
                                                                const EventLogParameters&) {
    return nullptr;
}

std::unique_ptr<SockTools::Win32::CThread> CreateFirmwareWorker(CDeviceHelper& /*helper*/,
                                                                FirmwareJob /*job*/) {
    return nullptr;
}
