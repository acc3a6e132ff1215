/*
 * Opens device files for exclusive use, writes to them under a time limit and turns open errors
 * into text for the user. Open drops any earlier descriptor, opens non-blocking, takes an flock
 * and on terminals also TIOCEXCL; Close undoes the exclusive mode and closes. WriteAll loops over
 * write(), waiting with poll() for room, in short slices when a stop flag is given. Errors that
 * mean the device left set gone_, which blocks later writes until the next Open clears it.
 */
#include "channels/DeviceFile.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "base/Exception.h"
#include "base/SystemErrors.h"

namespace {

// The owning group's name; its number as text when the lookup fails or finds no entry; empty when
// stat fails.
std::string OwningGroupName(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->gr_name;
    }
    return std::to_string(info.st_gid);
}

}  // namespace

std::string DescribeOpenFailure(const std::string& path, int error) {
    switch (error) {
        case EACCES:
        case EPERM: {
            std::string text = "нет прав доступа к " + path;
            std::string group = OwningGroupName(path);
            // An empty name, when stat failed, leaves the text without the group hint.
            if (!group.empty()) {
                text += " (пользователь должен входить в группу " + group + ")";
            }
            return text;
        }
        case EBUSY:
        // flock with LOCK_NB fails with EWOULDBLOCK while another opener holds the lock.
        case EWOULDBLOCK:
            return path + " занят другой программой";
        case ENOENT:
            return path + " не существует";
        case ENXIO:
        case ENODEV:
            return "устройство " + path + " не подключено";
        case ENOTTY:
            return path + " не является последовательным портом";
        default:
            return path + ": " + SystemErrorText(error);
    }
}

bool MeansDeviceGone(int error) {
    switch (error) {
        // Included because a read of zero bytes reaches the reader's error handler as 0.
        case 0:
        case EIO:
        case ENXIO:
        case ENODEV:
        case EBADF:
        case EPIPE:
            return true;
        default:
            return false;
    }
}

bool CDeviceFile::Open(const std::string& path) {
    // Reopening first drops the old descriptor and its lock; the reason and the gone mark reset so
    // nothing stale carries over.
    Close();
    failure_.clear();
    gone_ = false;
    // O_NONBLOCK makes a full device answer EAGAIN, which WriteAll turns into a wait; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure_ = DescribeOpenFailure(path, errno);
        return false;
    }
    // Another copy of this program, or any program that locks the device, holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure_ = DescribeOpenFailure(path, errno);
        ::close(fd);
        return false;
    }
    // A terminal also refuses every later open (except by the superuser) while we hold it.
    if (::isatty(fd)) {
        ::ioctl(fd, TIOCEXCL);
    }
    // Published only once the lock and exclusive mode are in place.
    fd_ = fd;
    return true;
}

void CDeviceFile::Close() {
    // The exchange lets only one caller get the descriptor; a repeated Close sees -1 and does
    // nothing.
    int fd = fd_.exchange(-1);
    if (fd < 0) {
        return;
    }
    if (::isatty(fd)) {
        ::ioctl(fd, TIOCNXCL);
    }
    ::close(fd);
}

bool CDeviceFile::WriteAll(const void* data, size_t length, uint32_t timeoutMs,
                           const std::atomic<bool>* stop) {
    const int fd = fd_.load();
    if (fd < 0) {
        return false;
    }
    auto bytes = static_cast<const uint8_t*>(data);
    // One deadline for the whole write, not for each wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (length > 0) {
        // Checked before every write, so a stop or a gone mark lets no more bytes out even midway.
        if (gone_ || (stop != nullptr && *stop)) {
            return false;
        }
        ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            if (MeansDeviceGone(errno)) {
                gone_ = true;
            }
            return false;
        }
        // Only EAGAIN or a zero-byte write get here: wait for room.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            return false;
        }
        // With a stop flag the wait is cut to kStopSliceMs: 350 ms left waits 100 ms, then the
        // loop checks the flag again; without one the wait takes all the time left.
        const auto slice = stop != nullptr ? std::min<decltype(left)>(left, kStopSliceMs) : left;
        pollfd p{fd, POLLOUT, 0};
        // A timed-out poll loops back; the next write gets EAGAIN again and the deadline check
        // ends it.
        if (::poll(&p, 1, static_cast<int>(slice)) < 0 && errno != EINTR) {
            return false;
        }
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            gone_ = true;  // a hang-up or a failed device takes no byte any more
            return false;
        }
    }
    return true;
}
