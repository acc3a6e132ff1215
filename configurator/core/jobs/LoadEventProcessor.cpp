#include "jobs/LoadEventProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/FileHelpers.h"
#include "base/SystemErrors.h"
#include "jobs/EventRecords.h"
#include "jobs/JobRun.h"
#include "jobs/TransferJobHost.h"
#include "protocol/Connector.h"

namespace {

// Answer of command 63: the start position (32 bits) and two more bytes.
constexpr size_t kOpenAnswerSize = 6;
// Answer of command 64 before its records: next position (32 bits), a word that is 0 when no
// events follow (16 bits).
constexpr size_t kPageHeaderSize = 6;

constexpr const char* kCannotOpenLog = "Невозможно открыть журнал событий";
constexpr const char* kCannotReadLog = "Невозможно прочитать журнал событий";

}  // namespace

// The output file: a regular file, opened (created when missing) before connecting, so that a
// name that cannot be written is known before the device is disturbed, and emptied once the log
// is open. A folder, a named pipe or a device is refused without waiting on it. Failures are
// told in Russian; the connector's log keeps the system's own text.
class CLoadEventProcessor::COutputFile {
public:
    COutputFile(const std::string& path, CConnector& connector)
        : path_(path), connector_(connector) {
        fd_ = OpenRegularFile(path, O_WRONLY | O_CREAT);
        if (fd_ < 0) {
            error_ = errno;
            connector_.LogSystemError("Cannot create " + path_, error_);
        }
    }
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    ~COutputFile() { Close(); }

    bool IsOpen() const { return fd_ >= 0; }
    bool Truncate() { return Check(::ftruncate(fd_, 0) == 0); }
    bool Write(const std::string& text) {
        const char* data = text.data();
        size_t left = text.size();
        while (left > 0) {
            ssize_t n = ::write(fd_, data, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (!Check(n > 0)) {
                return false;
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Close() {
        if (fd_ < 0) {
            return true;
        }
        int fd = fd_;
        fd_ = -1;
        return Check(::close(fd) == 0);
    }
    std::string CreateFailure() const {
        return "Невозможно создать файл " + path_ + ": " + SystemErrorText(error_);
    }
    std::string WriteFailure() const {
        return "Невозможно записать файл " + path_ + ": " +
               SystemErrorText(error_ != 0 ? error_ : EIO);
    }

private:
    bool Check(bool ok) {
        if (!ok) {
            error_ = errno;
            connector_.LogSystemError("Cannot write " + path_, error_);
        }
        return ok;
    }

    std::string path_;
    CConnector& connector_;
    int fd_ = -1;
    int error_ = 0;
};

CLoadEventProcessor::CLoadEventProcessor(CTransferJobHost& host, uint16_t maxCount, uint8_t bank,
                                         std::string fileName)
    : host_(host), maxCount_(maxCount), bank_(bank), fileName_(std::move(fileName)) {}

CLoadEventProcessor::~CLoadEventProcessor() {
    Wait();
}

unsigned CLoadEventProcessor::Run() {
    // Memory that runs out ends the download as a failure: what was written stays, and an
    // earlier file stays as it was when the log was not yet open.
    RunJobBody(host_.GetConnector(), "Загрузка журнала событий прервана", [this] { Download(); });
    return 0;
}

void CLoadEventProcessor::Download() {
    CConnector& connector = host_.GetConnector();
    COutputFile file(fileName_, connector);
    if (!file.IsOpen()) {
        connector.PostResult(file.CreateFailure(), -1, true);
        return;
    }
    if (!connector.Open()) {
        return;
    }

    CByteBuffer request;
    request.AppendU16(maxCount_);
    request.AppendByte(bank_);
    std::vector<uint8_t> answer(kMaxAnswerBytes);
    size_t length = 0;
    std::string final;
    bool failed = true;
    // An earlier file keeps its contents until the device has opened its log: a download that
    // fails before that leaves it as it was.
    if (!host_.RunSimpleCommand(kOpenLogCode, request.Bytes(), answer, length)) {
        final = kCannotOpenLog;
        failed = false;  // the command has posted its own failure line
    } else if (length != kOpenAnswerSize) {
        final = kCannotOpenLog;
    } else if (!file.Truncate()) {
        final = file.WriteFailure();
    } else {
        CByteBuffer reader = CByteBuffer::View(answer.data(), length);
        uint32_t start = 0;
        reader.ReadU32(start);
        final = ReadPages(start, file, failed);
    }
    if (!file.Close() && !failed) {
        final = file.WriteFailure();
        failed = true;
    }
    if (failed) {
        connector.PostResult(final, -1, true);
    } else {
        connector.PostProgress(final, -1);
    }
    connector.Close();
}

std::string CLoadEventProcessor::ReadPages(uint32_t position, COutputFile& file, bool& failed) {
    CConnector& connector = host_.GetConnector();
    std::vector<uint8_t> answer(kMaxAnswerBytes);
    int written = 0;
    failed = true;
    // The download ends at the count the device was asked to open, whatever its pages say (a
    // page after the count is read, as the device may say there that the log ends, but not
    // written), and at "Отмена" between two pages as at one during a page's wait: as a page not
    // read.
    for (;;) {
        if (connector.IsStopped()) {
            return kCannotReadLog;
        }
        CByteBuffer request;
        request.AppendU32(position);
        request.AppendU16(kMaxAnswerBytes);
        request.AppendByte(bank_);
        size_t length = 0;
        if (!host_.RunSimpleCommand(kReadEventsCode, request.Bytes(), answer, length)) {
            failed = false;  // the command has posted its own failure line
            return kCannotReadLog;
        }
        if (length < kPageHeaderSize) {
            return "Ошибка в формате данных событий";
        }
        CByteBuffer reader = CByteBuffer::View(answer.data(), length);
        uint32_t next = 0;
        uint16_t more = 0;
        reader.ReadU32(next);
        reader.ReadU16(more);
        if (next == position || more == 0 || written == maxCount_) {
            break;
        }
        std::string page;
        for (const std::string& line :
             DecodeEventRecords({answer.data() + kPageHeaderSize, length - kPageHeaderSize})) {
            if (written == maxCount_) {
                break;
            }
            char number[16];
            std::snprintf(number, sizeof(number), "[%04d] ", ++written);
            page += number + line + "\r\n";
        }
        if (!file.Write(page)) {
            return file.WriteFailure();
        }
        position = next;
    }
    failed = false;
    return "Загрузка журнала событий закончена. Загружено " + std::to_string(written) + " событий";
}
