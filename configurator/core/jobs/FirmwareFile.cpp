#include "jobs/FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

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
    return size >= kMinFirmwareFileSize && size <= kMaxFirmwareFileSize;
}

bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    if (path.empty()) {
        error = "Не задан файл ПО";
        return false;
    }
    auto fail = [&](const std::string& what, const std::string& reason) {
        file.clear();
        error = what + " " + path + ": " + reason;
        return false;
    };
    const std::string cannotOpen = "Невозможно открыть файл ПО";
    // Without O_NONBLOCK a pipe would hold the open until someone writes into it.
    FileCloser input{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (input.fd < 0 || ::fstat(input.fd, &info) != 0) {
        return fail(cannotOpen, std::system_category().message(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(cannotOpen, "не является файлом");
    }
    const size_t size = static_cast<size_t>(info.st_size);
    if (!IsFirmwareFileSizeValid(size)) {
        return fail(kBadFirmwareSizeText, std::to_string(size) + " байт (допустимо от " +
                                              std::to_string(kMinFirmwareFileSize) + " до " +
                                              std::to_string(kMaxFirmwareFileSize) + " байт)");
    }
    file.resize(size);
    size_t done = 0;
    while (done < file.size()) {
        ssize_t n = ::read(input.fd, file.data() + done, file.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // An error, or the file became shorter while it was read.
            return fail("Невозможно прочитать файл ПО",
                        std::system_category().message(n < 0 ? errno : EIO));
        }
        done += static_cast<size_t>(n);
    }
    error.clear();
    return true;
}

void PadFirmwareHeader(std::vector<uint8_t>& file) {
    if (file.size() < kFirmwareHeaderSize) {
        file.resize(kFirmwareHeaderSize, kFirmwarePadding);
    }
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
