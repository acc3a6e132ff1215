// Runs the transmitter simulator by hand and prints where the configurator reaches it:
//   irvak-device-simulator [--scenario file.ini] [front end]
// front end, one of:
//   --port N              TCP on 127.0.0.1 (the default, with any free port)
//   --serial [PATH]       a serial line: a new pseudo-terminal, or the terminal PATH (one end of
//                         a socat pair, a cable)
//   --modem [--dial connect|ok-connect|no-carrier|busy|no-dial-tone|silent]
//           [--silent-setup] [--silent-at]
//                         a modem on a new pseudo-terminal that answers the AT dialogue
//   --usb                 the USB report device on a new pseudo-terminal (64-byte reports)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "DeviceScenario.h"
#include "LineFrontEnd.h"
#include "ModemDeviceSimulator.h"
#include "TcpDeviceSimulator.h"
#include "UsbDeviceSimulator.h"
#include "base/TextHelpers.h"

namespace {

enum class FrontEnd { kTcp, kSerial, kModem, kUsb };

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--scenario file.ini] [--port N | --serial [PATH] | --usb |\n"
                 "       --modem [--dial connect|ok-connect|no-carrier|busy|no-dial-tone|silent]"
                 " [--silent-setup] [--silent-at]]\n",
                 program);
    return 2;
}

bool ParseDialOutcome(const std::string& text, devsim::DialOutcome& outcome) {
    static const std::map<std::string, devsim::DialOutcome> kOutcomes = {
        {"connect", devsim::DialOutcome::kConnect},
        {"ok-connect", devsim::DialOutcome::kOkThenConnect},
        {"no-carrier", devsim::DialOutcome::kNoCarrier},
        {"busy", devsim::DialOutcome::kBusy},
        {"no-dial-tone", devsim::DialOutcome::kNoDialTone},
        {"silent", devsim::DialOutcome::kSilent}};
    auto found = kOutcomes.find(text);
    if (found == kOutcomes.end()) {
        return false;
    }
    outcome = found->second;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    devsim::DeviceScenario scenario;
    FrontEnd frontEnd = FrontEnd::kTcp;
    int port = 0;
    std::string linePath;
    devsim::ModemBehaviour modem;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string error;
        if (arg == "--port" && i + 1 < argc) {
            if (!ParseInt(argv[++i], port) || port < 0 || port > 65535) {
                std::fprintf(stderr, "bad port: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--scenario" && i + 1 < argc) {
            if (!devsim::LoadScenarioFile(argv[++i], scenario, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--serial") {
            frontEnd = FrontEnd::kSerial;
            if (i + 1 < argc && argv[i + 1][0] == '/') {
                linePath = argv[++i];
            }
        } else if (arg == "--modem") {
            frontEnd = FrontEnd::kModem;
        } else if (arg == "--dial" && i + 1 < argc) {
            if (!ParseDialOutcome(argv[++i], modem.dial)) {
                std::fprintf(stderr, "bad dial outcome: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--silent-setup") {
            modem.answersSetup = false;
        } else if (arg == "--silent-at") {
            modem.answersAt = false;
        } else if (arg == "--usb") {
            frontEnd = FrontEnd::kUsb;
        } else {
            return Usage(argv[0]);
        }
    }
    // Block the stop signals before any thread starts, then wait for one of them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto engine = std::make_shared<devsim::CDeviceEngine>(scenario);
    std::unique_ptr<devsim::CTcpDeviceSimulator> tcp;
    std::unique_ptr<devsim::CLineFrontEnd> line;
    std::string error;
    switch (frontEnd) {
        case FrontEnd::kTcp:
            tcp = std::make_unique<devsim::CTcpDeviceSimulator>(engine);
            if (!tcp->Start(static_cast<uint16_t>(port), error)) {
                std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
                return 1;
            }
            std::printf("Listening on 127.0.0.1:%u (DeviceID %d)\n", tcp->GetPort(),
                        scenario.deviceId);
            break;
        case FrontEnd::kSerial:
            line = std::make_unique<devsim::CSerialDeviceSimulator>(engine);
            break;
        case FrontEnd::kModem:
            line = std::make_unique<devsim::CModemDeviceSimulator>(engine, modem);
            break;
        case FrontEnd::kUsb:
            line = std::make_unique<devsim::CUsbDeviceSimulator>(engine);
            break;
    }
    if (line) {
        bool started = linePath.empty() ? line->Start(error) : line->StartOn(linePath, error);
        if (!started) {
            std::fprintf(stderr, "cannot open the line: %s\n", error.c_str());
            return 1;
        }
        const char* kinds[] = {"", "Serial line", "Modem line", "USB report device"};
        std::printf("%s: %s (DeviceID %d)\n", kinds[static_cast<int>(frontEnd)],
                    line->GetPath().c_str(), scenario.deviceId);
    }
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    if (tcp) {
        tcp->Stop();
    }
    if (line) {
        line->Stop();
    }
    return 0;
}
