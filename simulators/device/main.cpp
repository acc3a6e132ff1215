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
//   --boot-loader         a boot loader that takes firmware by XMODEM-CRC on a new
//                         pseudo-terminal
// The transmitter takes firmware in kind-10 blocks and keeps a short event log in banks 0 and 1.
//
//   irvak-device-simulator --make-firmware FILE BODY-SIZE [--settings-base]
// writes a firmware file with a body of BODY-SIZE bytes (and the settings-base flag) and ends.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "BootLoaderSimulator.h"
#include "DeviceScenario.h"
#include "EventLogDevice.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "LineFrontEnd.h"
#include "ModemDeviceSimulator.h"
#include "TcpDeviceSimulator.h"
#include "UsbDeviceSimulator.h"
#include "base/TextHelpers.h"

namespace {

enum class FrontEnd { kTcp, kSerial, kModem, kUsb, kBootLoader };

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--scenario file.ini] [--port N | --serial [PATH] | --usb |\n"
                 "       --modem [--dial connect|ok-connect|no-carrier|busy|no-dial-tone|silent]"
                 " [--silent-setup] [--silent-at] | --boot-loader]\n"
                 "       %s --make-firmware FILE BODY-SIZE [--settings-base]\n",
                 program, program);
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

// A few events of every kind in bank 0 and one in bank 1, for trying the download by hand.
void InstallEventLog(devsim::CEventLogDevice& log, devsim::CDeviceEngine& engine) {
    namespace ev = devsim::events;
    const uint32_t time = ev::PackTime(2024, 5, 17, 9, 30, 0);
    log.SetBank(
        0, {ev::DeviceEvent(time, 1234, 1, 1, 2001, 3, 9, 884, 1, {5}),
            ev::OwnEvent(time, 1029, 4, {0x34, 0x82}), ev::OwnEvent(time, 1043, 5, {0xBC, 0x0A}),
            ev::TextEvent(time, "TEST"), ev::SkippedRecord(1)});
    log.SetBank(1, {ev::OwnEvent(time, 775, 1, {})});
    log.Install(engine);
}

int MakeFirmware(int argc, char** argv) {
    int size = 0;
    if (argc < 4 || !ParseInt(argv[3], size) || size < 0) {
        return Usage(argv[0]);
    }
    devsim::FirmwareImageSpec spec;
    spec.body = devsim::MakeFirmwareBody(static_cast<size_t>(size));
    spec.settingsBaseFlag = argc > 4 && std::strcmp(argv[4], "--settings-base") == 0;
    if (!devsim::WriteFirmwareFile(argv[2], spec)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--make-firmware") == 0) {
        return MakeFirmware(argc, argv);
    }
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
        } else if (arg == "--boot-loader") {
            frontEnd = FrontEnd::kBootLoader;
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
    devsim::CFirmwareReceiver firmware;
    firmware.Install(*engine);
    devsim::CEventLogDevice eventLog;
    InstallEventLog(eventLog, *engine);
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
        case FrontEnd::kBootLoader:
            line = std::make_unique<devsim::CBootLoaderSimulator>();
            break;
    }
    if (line) {
        bool started = linePath.empty() ? line->Start(error) : line->StartOn(linePath, error);
        if (!started) {
            std::fprintf(stderr, "cannot open the line: %s\n", error.c_str());
            return 1;
        }
        const char* kinds[] = {"", "Serial line", "Modem line", "USB report device",
                               "Boot loader line"};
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
    if (auto* loader = dynamic_cast<devsim::CBootLoaderSimulator*>(line.get())) {
        std::printf("Boot loader received %zu bytes\n", loader->GetReceived().size());
    } else if (size_t size = firmware.GetBody().size(); size > 0) {
        std::printf("Firmware received: %zu body bytes\n", size);
    }
    return 0;
}
