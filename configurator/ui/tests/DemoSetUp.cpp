#include "DemoSetUp.h"

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <csignal>

#include "WaitLimit.h"

namespace uitest {

namespace {

// Sources the set-up functions, prints "ready" once the folder is written and then waits for the
// simulators; a SIGTERM ends the shell, whose exit handler stops them.
constexpr const char* kScript = R"(set -euo pipefail
source "$1/scripts/demo-setup.sh"
demo_start_simulators "$2"
demo_write_folder "$3"
trap 'exit 0' TERM
echo ready
wait
)";

constexpr int kStopLimitMs = testsupport::kWaitLimitMs;

}  // namespace

CDemoSetUp::~CDemoSetUp() {
    if (shell_.state() == QProcess::NotRunning) {
        return;
    }
    shell_.terminate();
    if (!shell_.waitForFinished(kStopLimitMs)) {
        shell_.kill();
        shell_.waitForFinished(kStopLimitMs);
    }
}

bool CDemoSetUp::Start(const std::string& sourceFolder, const std::string& buildFolder,
                       const std::string& folder, std::string& error, int limitMs) {
    shell_.setProgram("bash");
    shell_.setArguments({"-c", kScript, "demo", QString::fromStdString(sourceFolder),
                         QString::fromStdString(buildFolder), QString::fromStdString(folder)});
    shell_.setProcessChannelMode(QProcess::SeparateChannels);
    // Should the test process die, the shell is told to stop the simulators all the same.
    shell_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    shell_.start();
    QDeadlineTimer deadline(limitMs);
    QByteArray output;
    while (!output.contains("ready\n")) {
        if (shell_.state() == QProcess::NotRunning ||
            !shell_.waitForReadyRead(static_cast<int>(deadline.remainingTime())) ||
            deadline.hasExpired()) {
            output += shell_.readAllStandardOutput();
            error = "the demo set-up did not get ready: " + output.toStdString() +
                    shell_.readAllStandardError().toStdString();
            return false;
        }
        output += shell_.readAllStandardOutput();
    }
    return true;
}

}  // namespace uitest
