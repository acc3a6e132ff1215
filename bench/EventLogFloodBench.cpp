// The job dialog while a transmitter answers event-log pages as fast as it can
// (build/bench/event_log_flood_bench). A hostile transmitter, in a process of its own on
// 127.0.0.1, says its log holds 65535 events and answers every page with one record that the
// program skips, "more" and a next position that alternates 0 and 1, so the download never ends
// by itself. The real event-log download runs against it through the NET channel while the real
// "Выполнение команд" dialog (offscreen) shows its progress; after the flood "Отмена" is
// pressed. Measured, beside each goal:
//  - how long a call posted to the GUI thread every 10 ms waits until it runs (at most 100 ms);
//  - the resident memory before the job and at the end of the flood (within 64 MiB of before);
//  - the time from "Отмена" to the job's end (at most 1 second).
// Options: --seconds N (the flood's length, 60); --text (a text event a page in place of the
// skipped record: each page writes a line, and a download that stops at the count it asked for
// ends there).
//
// "--peer [--text]" is the transmitter's process: it prints its port, then answers the line
// "count" with the number of pages it has answered, and ends at the end of its input.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "EventLogDevice.h"
#include "GuiProbe.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "SelfProcess.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "base/ByteBuffer.h"
#include "base/FileHelpers.h"
#include "jobs/JobProgress.h"
#include "jobs/LoadEventProcessor.h"
#include "jobs/SimpleCommand.h"
#include "jobs/TransferJobHost.h"
#include "ui/ProcessCommandDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPeerMode = "--peer";
constexpr const char* kTextOption = "--text";
constexpr int kDeviceId = 1234;
constexpr uint32_t kPasswordKey = 0x101211DD;  // the simulator's password with DeviceID 1234
constexpr int kOpenLogCode = 63;
constexpr int kReadEventsCode = 64;
constexpr int kAnswerTimeoutMs = 2000;
constexpr double kMiB = 1024.0 * 1024.0;

// The goals.
constexpr double kMaxCallWaitMs = 100;
constexpr double kMaxMemoryGrowthMiB = 64;
constexpr double kMaxStopSeconds = 1;

// How long a call to the GUI thread or the job's end is waited for before the run counts as
// failed.
constexpr auto kWaitLimit = 30s;
constexpr auto kProbeInterval = 10ms;
constexpr auto kQuietTime = 2s;

// ---- The transmitter's process ----

int RunPeer(bool textRecords) {
    auto engine = std::make_shared<devsim::CDeviceEngine>();
    auto pages = std::make_shared<std::atomic<uint64_t>>(0);
    // The log opens at position 0 and holds 65535 events.
    engine->SetCommandHandler(kOpenLogCode, [](const devsim::SimRequest&) {
        return std::optional<devsim::SimAnswer>(devsim::SimAnswer{0, {0, 0, 0, 0, 0xFF, 0xFF}});
    });
    // A record the program skips: no line is written, so a download that stops at the count it
    // asked for never reaches it. "--text" sends a text event instead, one line a page.
    const std::vector<uint8_t> record =
        textRecords
            ? devsim::events::TextEvent(devsim::events::PackTime(2024, 1, 2, 3, 4, 5), "flood")
            : devsim::events::SkippedRecord(1);
    engine->SetCommandHandler(kReadEventsCode, [pages, record](const devsim::SimRequest& request) {
        CByteBuffer reader = CByteBuffer::View(request.data.data(), request.data.size());
        uint32_t position = 0;
        reader.ReadU32(position);
        CByteBuffer page;
        page.AppendU32(position == 0 ? 1 : 0);
        page.AppendU16(1);  // more follow
        page.AppendBytes(record.data(), record.size());
        ++*pages;
        return std::optional<devsim::SimAnswer>(
            devsim::SimAnswer{0, {page.Bytes().begin(), page.Bytes().end()}});
    });
    devsim::CTcpDeviceSimulator simulator(engine);
    std::string error;
    if (!simulator.Start(0, error)) {
        return 1;
    }
    std::printf("%u\n", simulator.GetPort());
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "count") {
            std::printf("%llu\n", static_cast<unsigned long long>(pages->load()));
            std::fflush(stdout);
        }
    }
    return 0;
}

// ---- The program's process ----

// The program around the download, as the device helper is: its session and one command to
// address 0.
class BenchJobHost : public CTransferJobHost {
public:
    explicit BenchJobHost(CConnector& connector) : connector_(connector) {}
    CConnector& GetConnector() override { return connector_; }
    bool RunSimpleCommand(int code, std::span<const uint8_t> request, std::span<uint8_t> answer,
                          size_t& answerLength) override {
        return ::RunSimpleCommand(connector_, kAnswerTimeoutMs, code, request, answer,
                                  answerLength);
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }

private:
    CConnector& connector_;
};

// Waits until `done` holds, polling; false when the limit passed first.
template <class Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

struct Figures {
    double seconds = 0;
    uint64_t pages = 0;
    std::vector<double> waits;
    double guiCpuSeconds = 0;
    double residentBefore = 0;
    double residentFlood = 0;
    double residentAfter = 0;
    size_t rows = 0;
    std::vector<std::string> lastRows;  // the list's last rows when the dialog closed
    std::optional<double> cancelHandled;  // seconds from pressing "Отмена" until the GUI took it
    std::optional<double> jobEnded;       // seconds from pressing "Отмена" to the job's end
    std::optional<double> dialogFinished;  // ... until the button reads "Выход"
};

// Prints the figures; true when every goal was met.
bool PrintFigures(const Figures& f) {
    std::printf("flood: %llu pages in %.1f s (%.0f a second)\n",
                static_cast<unsigned long long>(f.pages), f.seconds,
                f.seconds > 0 ? static_cast<double>(f.pages) / f.seconds : 0.0);
    const size_t late = bench::PrintCallWaits(f.waits, kMaxCallWaitMs);
    std::printf("  GUI thread busy: %.1f s of CPU\n", f.guiCpuSeconds);
    const double growth = (f.residentFlood - f.residentBefore) / kMiB;
    std::printf(
        "  resident memory: %.1f MiB before the job, %.1f MiB at the flood's end (%+.1f MiB, "
        "goal: within %.0f), %.1f MiB once the dialog closed\n",
        f.residentBefore / kMiB, f.residentFlood / kMiB, growth, kMaxMemoryGrowthMiB,
        f.residentAfter / kMiB);
    std::printf("  rows in the dialog's list: %zu, the last:\n", f.rows);
    for (const std::string& row : f.lastRows) {
        std::printf("    %s\n", row.c_str());
    }
    auto print = [](const char* what, const std::optional<double>& seconds) {
        if (seconds) {
            std::printf("  %s %.3f s after \"Отмена\" was pressed\n", what, *seconds);
        } else {
            std::printf("  %s: NOT within %lld s of \"Отмена\"\n", what,
                        static_cast<long long>(kWaitLimit.count()));
        }
    };
    print("the dialog took the press", f.cancelHandled);
    print("the job ended", f.jobEnded);
    print("the button read \"Выход\"", f.dialogFinished);
    std::printf("  (goal: the job ends within %.0f s)\n", kMaxStopSeconds);
    return late == 0 && growth <= kMaxMemoryGrowthMiB && f.jobEnded &&
           *f.jobEnded <= kMaxStopSeconds && f.dialogFinished;
}

int RunProgram(double floodSeconds, bool textRecords) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::TempFolder folder;
    ScopedLogFolder logs(folder.Path());
    bench::SelfProcess peer;
    std::vector<std::string> peerArgs = {kPeerMode};
    if (textRecords) {
        peerArgs.push_back(kTextOption);
    }
    const int port = peer.Start(peerArgs) ? std::atoi(peer.ReadLine().c_str()) : 0;
    if (port <= 0) {
        std::fprintf(stderr, "the transmitter's process did not start\n");
        return 1;
    }

    int argc = 1;
    char name[] = "event_log_flood_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    NetSession session(static_cast<uint16_t>(port), kDeviceId, kPasswordKey);
    BenchJobHost host(session.connector);
    CLoadEventProcessor job(host, 65535, 0, JoinPath(folder.Path(), "event.log"));
    CJobProgress progress(session.connector);
    // As the program's job set-up: the dialog reads every line of the job.
    CConnector::CReaderScope reader(session.connector);
    CProcessCommandDlg dialog(progress, false);

    bench::PrintHeader("The job dialog while a transmitter floods it with event-log pages");
    std::printf(
        "the goals: a posted call waits at most %.0f ms, memory within %.0f MiB, \"Отмена\" ends "
        "the job within %.0f s\n",
        kMaxCallWaitMs, kMaxMemoryGrowthMiB, kMaxStopSeconds);
    std::fflush(stdout);

    bench::GuiProbe probe(kProbeInterval, kWaitLimit);
    Figures figures;
    bool met = false;
    std::thread scenario([&] {
        std::this_thread::sleep_for(kQuietTime);
        figures.residentBefore = bench::StatusBytes("VmRSS");
        probe.Start();
        const double cpuStart = bench::GuiThreadCpuSeconds();
        const auto start = Clock::now();
        job.Start();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(floodSeconds));
        figures.residentFlood = bench::StatusBytes("VmRSS");
        peer.Send("count");
        figures.pages = std::strtoull(peer.ReadLine().c_str(), nullptr, 10);
        figures.seconds = Seconds(Clock::now() - start);

        std::atomic<bool> handled{false};
        std::atomic<bool> finished{false};
        const auto pressed = Clock::now();
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                handled = true;
                dialog.GetButton()->click();
            },
            Qt::QueuedConnection);
        auto since = [&](std::atomic<bool>& flag) -> std::optional<double> {
            if (!WaitFor([&] { return flag.load(); }, kWaitLimit)) {
                return std::nullopt;
            }
            return Seconds(Clock::now() - pressed);
        };
        std::atomic<bool> ended{false};
        std::thread watchJob([&] {
            WaitFor([&] { return !job.IsRunning(); }, kWaitLimit);
            ended = !job.IsRunning();
        });
        figures.jobEnded = since(ended);
        watchJob.join();
        figures.cancelHandled = since(handled);
        // The button reads "Выход" at the dialog's first poll after the job's end.
        if (figures.jobEnded) {
            for (auto deadline = Clock::now() + kWaitLimit; !finished && Clock::now() < deadline;) {
                QMetaObject::invokeMethod(
                    qApp, [&] { finished = dialog.IsFinished(); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(1ms);
            }
            figures.dialogFinished = since(finished);
        }
        probe.Stop();
        figures.waits = probe.Between(start, Clock::now());
        figures.guiCpuSeconds = bench::GuiThreadCpuSeconds() - cpuStart;
        if (!figures.dialogFinished) {
            // The window no longer answers or the job does not end: report and leave, since
            // neither can be waited for.
            figures.residentAfter = bench::StatusBytes("VmRSS");
            PrintFigures(figures);
            std::fflush(stdout);
            ::_exit(1);
        }
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                const QTreeWidget* list = dialog.GetList();
                const int rows = list->topLevelItemCount();
                figures.rows = static_cast<size_t>(rows);
                for (int n = std::max(0, rows - 4); n < rows; ++n) {
                    const QTreeWidgetItem* row = list->topLevelItem(n);
                    figures.lastRows.push_back((row->text(0) + " | " + row->text(1)).toStdString());
                }
                dialog.GetButton()->click();  // "Выход"
            },
            Qt::BlockingQueuedConnection);
        std::this_thread::sleep_for(kQuietTime);
        figures.residentAfter = bench::StatusBytes("VmRSS");
        met = PrintFigures(figures);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    dialog.exec();
    QApplication::exec();
    scenario.join();
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kPeerMode) == 0) {
        return RunPeer(argc == 3 && std::strcmp(argv[2], kTextOption) == 0);
    }
    double seconds = 60;
    bool textRecords = false;
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "--seconds") == 0 && n + 1 < argc) {
            seconds = std::max(1.0, std::strtod(argv[++n], nullptr));
        } else if (std::strcmp(argv[n], kTextOption) == 0) {
            textRecords = true;
        }
    }
    return RunProgram(seconds, textRecords);
}
