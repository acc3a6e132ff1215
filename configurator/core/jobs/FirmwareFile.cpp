#include "jobs/FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "protocol/ProtocolConstants.h"
#include "protocol/Whitening.h"

namespace {

// Closes a descriptor when it goes out of scope.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

bool IsFirmwareFileSizeValid(size_t size) {
    return size >= kFirmwareHeaderSize && size <= kMaxFirmwareFileSize;
}

bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file) {
    FileCloser input{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (input.fd < 0 || ::fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !IsFirmwareFileSizeValid(static_cast<size_t>(info.st_size))) {
        return false;
    }
    file.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < file.size()) {
        ssize_t n = ::read(input.fd, file.data() + done, file.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            file.clear();  // an error, or the file became shorter
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

uint16_t ReadBodySeed(std::span<const uint8_t> file) {
    uint8_t start[kBodySeedOffset + 2];
    std::copy_n(file.begin(), sizeof(start), start);
    ApplyWhitening(start, kFirmwareHeaderSeed);
    return static_cast<uint16_t>(start[kBodySeedOffset] | start[kBodySeedOffset + 1] << 8);
}

void RemoveBodyWhitening(std::span<uint8_t> file) {
    if (file.size() > kFirmwareHeaderSize) {
        ApplyWhitening(file.subspan(kFirmwareHeaderSize), ReadBodySeed(file));
    }
}

bool ClearSettingsBaseFlag(std::span<uint8_t> file) {
    std::span<uint8_t> header = file.first(kFirmwareHeaderSize);
    ApplyWhitening(header, kFirmwareHeaderSeed);
    const bool set = header[kSettingsBaseFlagOffset] != 0;
    header[kSettingsBaseFlagOffset] = 0;
    ApplyWhitening(header, kFirmwareHeaderSeed);
    return set;
}
