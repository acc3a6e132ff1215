/*
 * Drives a termios serial port for a byte stream. Open resolves the name, opens the file, saves
 * and replaces the line settings, raises DTR and RTS, then starts a CDescriptorReader whose
 * callbacks are OnRead and OnReadError. Close stops that reader before the descriptor is flushed,
 * restored and closed. The answer_ event links the two sides: the owner signals it through
 * SignalAnswer, and a lost line or Close sets it too so WaitAnswer returns early. ReadOnCaller and
 * ResumeReader pass reading between the caller and the reader thread.
 */
#include "channels/serial/CommPort.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "channels/serial/LineSpeed.h"
#include "channels/serial/PortName.h"

CCommPort::~CCommPort() {
    Close();
}

bool CCommPort::Open(const std::string& name, int speed, int dataBits, Parity parity,
                     StopBits stopBits) {
    // A second Open first closes and restores the port already open, so one object holds at most
    // one descriptor and one reader.
    Close();
    failure_.clear();
    std::optional<std::string> path = SerialPortPath(name);
    if (!path) {
        failure_ = "неизвестное имя порта \"" + name + "\" (нужен путь /dev/... или COMn)";
        return false;
    }
    path_ = *path;
    if (!file_.Open(path_)) {
        failure_ = file_.GetFailure();
        return false;
    }
    if (!Configure(speed, dataBits, parity, stopBits)) {
        // The file is closed directly and the saved settings are forgotten, so the next Close
        // finds nothing to restore.
        file_.Close();
        settingsSaved_ = false;
        return false;
    }
    SetLine(LineFunction::SetDtr);
    SetLine(LineFunction::SetRts);
    // An answer signalled while the port was last open is cleared before the new reader can
    // deliver bytes.
    answer_.Reset();
    readFailures_ = 0;
    // The callbacks capture this; Close, which the destructor calls, stops and destroys the reader
    // before the port goes away.
    reader_ = std::make_unique<CDescriptorReader>(
        file_.GetFd(), kReadSize, kReadRetryMs,
        [this](const uint8_t* data, size_t length, Clock::time_point when) {
            OnRead(data, length, when);
        },
        [this](int error) { return OnReadError(error); });
    reader_->Start();
    return true;
}

bool CCommPort::Configure(int speed, int dataBits, Parity parity, StopBits stopBits) {
    const int fd = file_.GetFd();
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        failure_ = DescribeOpenFailure(path_, errno);
        return false;
    }
    // Saved before any change so Close can put them back; savedSpeed_ stays empty when the speed
    // cannot be read, and then only the termios settings are restored.
    savedSettings_ = settings;
    savedSpeed_ = GetLineSpeed(fd);
    settingsSaved_ = true;
    ::cfmakeraw(&settings);
    // XON/XOFF flow control and input parity checking are switched off on top of what cfmakeraw
    // clears.
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // Any count but 5, 6 or 7 gives 8 data bits: 9 or 0 both become CS8.
    switch (dataBits) {
        case 5:
            settings.c_cflag |= CS5;
            break;
        case 6:
            settings.c_cflag |= CS6;
            break;
        case 7:
            settings.c_cflag |= CS7;
            break;
        default:
            settings.c_cflag |= CS8;
            break;
    }
    if (parity != Parity::None) {
        // Even parity is PARENB alone; odd parity adds PARODD.
        settings.c_cflag |= PARENB | (parity == Parity::Odd ? PARODD : 0);
    }
    if (stopBits == StopBits::Two) {
        settings.c_cflag |= CSTOPB;
    }
    // CLOCAL lets the port work without the modem status lines, and CREAD enables the receiver.
    settings.c_cflag |= CLOCAL | CREAD;
    // A read returns once at least one byte has arrived, with no timer between bytes.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        failure_ = DescribeOpenFailure(path_, errno);
        return false;
    }
    // Termios has no constant for every speed the settings offer (14400): the speed goes
    // through the kernel's arbitrary-rate interface.
    if (!SetLineSpeed(fd, speed)) {
        // EINVAL, which SetLineSpeed also sets for a speed that is not positive, becomes a message
        // about the speed; other errors are described as failures of the path.
        failure_ = errno == EINVAL ? "скорость " + std::to_string(speed) + " не поддерживается"
                                   : DescribeOpenFailure(path_, errno);
        return false;
    }
    return true;
}

bool CCommPort::Close() {
    // Set before the reader stops, so a thread in WaitAnswer returns at once instead of waiting
    // out its slices.
    answer_.Set();  // releases a waiting worker
    if (reader_) {
        reader_->Stop();
        reader_.reset();
    }
    if (file_.IsOpen()) {
        const int fd = file_.GetFd();
        ::tcflush(fd, TCIOFLUSH);
        if (settingsSaved_) {
            ::tcsetattr(fd, TCSANOW, &savedSettings_);
            if (savedSpeed_) {
                SetLineSpeed(fd, *savedSpeed_);  // also a speed that has no termios constant
            }
        }
        file_.Close();
    }
    settingsSaved_ = false;
    return true;
}

bool CCommPort::Write(const void* data, size_t length, const std::atomic<bool>* stop) {
    if (data == nullptr) {
        return false;
    }
    // The timeout is 1 ms per byte, capped so that adding kWriteConstantMs cannot overflow 32
    // bits: 50 bytes give 150 ms.
    const auto limit = static_cast<uint32_t>(std::min<size_t>(length, 0xFFFF0000u));
    return file_.WriteAll(data, length, limit + kWriteConstantMs, stop);
}

bool CCommPort::ReadOnCaller(uint32_t milliseconds) {
    // A lost line is not polled again: it would report its hang-up at once, every time.
    if (!reader_ || IsLineLost()) {
        return false;
    }
    // The reader thread stays held after this call, until ResumeReader or Close.
    reader_->Hold();
    reader_->ReadNow(milliseconds);
    // A hang-up found during this read makes the result false.
    return !IsLineLost();
}

void CCommPort::ResumeReader() {
    if (reader_) {
        reader_->Release();
    }
}

std::optional<CCommPort::Clock::time_point> CCommPort::InputEmptiedAt() const {
    return reader_ ? reader_->InputEmptiedAt() : std::nullopt;
}

bool CCommPort::WaitAnswer(uint32_t milliseconds, const std::atomic<bool>* stop) {
    // The time is cut into whole slices, rounded down but at least one: 250 ms gives 2 slices and
    // 50 ms gives 1. Checking between slices lets a close, a lost line or a stop end the wait
    // within 100 ms.
    const uint32_t slices = std::max<uint32_t>(1, milliseconds / kWaitSliceMs);
    for (uint32_t i = 0; i < slices && IsOpen() && !IsLineLost() && (stop == nullptr || !*stop);
         ++i) {
        if (answer_.Wait(kWaitSliceMs)) {
            return !IsLineLost();  // a lost line also wakes the waiter
        }
    }
    return false;
}

bool CCommPort::SetLine(LineFunction function) {
    const int fd = file_.GetFd();
    if (fd < 0) {
        return false;
    }
    // The Clear functions drop the bit with TIOCMBIC, and the Set ones raise it with TIOCMBIS.
    int bits = (function == LineFunction::SetDtr || function == LineFunction::ClearDtr) ? TIOCM_DTR
                                                                                        : TIOCM_RTS;
    bool raise = function == LineFunction::SetDtr || function == LineFunction::SetRts;
    if (::ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0) {
        return true;
    }
    // A pseudo-terminal has no modem lines.
    return errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
}

void CCommPort::OnRead(const uint8_t* data, size_t length, Clock::time_point when) {
    // A successful read ends any run of failures, so only consecutive errors count toward
    // kMaxReadFailures.
    readFailures_ = 0;
    readTime_ = when;
    for (size_t i = 0; i < length; ++i) {
        OnByte(data[i]);
    }
}

// Returning false ends reading. With kMaxReadFailures at 10, the tenth failure in a row still
// returns true and the eleventh returns false.
bool CCommPort::OnReadError(int error) {
    if (MeansDeviceGone(error)) {
        // Nothing more comes from this line: reading ends, and the waiters are told now rather
        // than when their time runs out.
        file_.MarkGone();
        // The event is set after MarkGone, so a woken WaitAnswer already sees the line as lost and
        // returns false.
        answer_.Set();
        OnLineLost();
        return false;
    }
    // Other errors are only counted; after too many in a row the port stays open but unread.
    return ++readFailures_ <= kMaxReadFailures;
}
