/*
 * Reads a firmware file whole after checking its size, fills a file shorter than the header up to
 * the header size, and handles the whitening of header and body. ReadFirmwareFile opens the path,
 * sizes it with fstat, refuses a bad size before reading, then reads in a loop. ReadBodySeed,
 * RemoveBodyWhitening and ClearSettingsBaseFlag all call ApplyWhitening. They pass the fixed
 * header seed for the header, or the seed taken from header bytes 6 and 7 for the body.
 */
#include "jobs/FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/FileHelpers.h"
#include "base/SystemErrors.h"
#include "protocol/ProtocolConstants.h"
#include "protocol/Whitening.h"

bool IsFirmwareFileSizeValid(size_t size) {
    return size >= kMinFirmwareFileSize && size <= kMaxFirmwareFileSize;
}

bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file, std::string& error,
                      int* systemError) {
    file.clear();
    int ignored = 0;
    // `cause` refers to the caller's variable when one was given, otherwise to a local. The code
    // can then write it unconditionally, and it starts at 0 for the refusals that carry no system
    // error.
    int& cause = systemError != nullptr ? *systemError : ignored;
    cause = 0;
    if (path.empty()) {
        error = "Не задан файл ПО";
        return false;
    }
    // Every refusal clears `file`, so a caller never sees partly read data.
    auto fail = [&](const std::string& what, const std::string& reason) {
        file.clear();
        error = what + " " + path + ": " + reason;
        return false;
    };
    auto failSystem = [&](const std::string& what, int code) {
        cause = code;
        return fail(what, SystemErrorText(code));
    };
    const CFileDescriptor input(OpenRegularFile(path, O_RDONLY));
    struct stat info {};
    if (input.Get() < 0 || ::fstat(input.Get(), &info) != 0) {
        return failSystem("Невозможно открыть файл ПО", errno);
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // The size comes from fstat, so a file that is too large is refused before any buffer is
    // allocated.
    if (!IsFirmwareFileSizeValid(size)) {
        return fail(kBadFirmwareSizeText, std::to_string(size) + " байт (допустимо от " +
                                              std::to_string(kMinFirmwareFileSize) + " до " +
                                              std::to_string(kMaxFirmwareFileSize) + " байт)");
    }
    file.resize(size);
    size_t done = 0;
    while (done < file.size()) {
        ssize_t n = ::read(input.Get(), file.data() + done, file.size() - done);
        // A read interrupted by a signal is retried without counting as a failure.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // An error, or the file became shorter while it was read.
            return failSystem("Невозможно прочитать файл ПО", n < 0 ? errno : EIO);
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
    // The copy covers bytes 0 to 7, and only the copy is unwhitened, so the file stays as it was.
    // The file must hold at least 8 bytes.
    uint8_t start[kBodySeedOffset + 2];
    std::copy_n(file.begin(), sizeof(start), start);
    ApplyWhitening(start, kFirmwareHeaderSeed);
    return static_cast<uint16_t>(start[kBodySeedOffset] | start[kBodySeedOffset + 1] << 8);
}

void RemoveBodyWhitening(std::span<uint8_t> file) {
    // A file of 128 bytes or fewer has no body and is left untouched.
    if (file.size() > kFirmwareHeaderSize) {
        ApplyWhitening(file.subspan(kFirmwareHeaderSize), ReadBodySeed(file));
    }
}

bool ClearSettingsBaseFlag(std::span<uint8_t> file) {
    // The file must hold at least the 128 header bytes, since first() requires it;
    // PadFirmwareHeader ensures this for short files.
    std::span<uint8_t> header = file.first(kFirmwareHeaderSize);
    ApplyWhitening(header, kFirmwareHeaderSeed);
    const bool set = header[kSettingsBaseFlagOffset] != 0;
    header[kSettingsBaseFlagOffset] = 0;
    // Whitening is applied again from the same seed, so the header goes back whitened with only
    // byte 5 changed.
    ApplyWhitening(header, kFirmwareHeaderSeed);
    return set;
}
