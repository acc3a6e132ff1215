// Runs the transmitter simulator by hand and prints where the configurator reaches it:
//   irvak-device-simulator [--scenario file.ini]... [front end] [station server]
// Each scenario is one transmitter (with the devices behind it); without one, a transmitter of
// the default scenario. Front end, one of:
//   --port N              TCP on 127.0.0.1 (the default, with any free port), to every
//                         transmitter, told apart by the DeviceID of each packet
//   --serial [PATH]       a serial line: a new pseudo-terminal, or the terminal PATH (one end of
//                         a socat pair, a cable)
//   --modem [--dial connect|ok-connect|no-carrier|busy|no-dial-tone|silent]
//           [--silent-setup] [--silent-at]
//                         a modem on a new pseudo-terminal that answers the AT dialogue
//   --usb                 the USB report device on a new pseudo-terminal (64-byte reports)
//   --boot-loader         a boot loader that takes firmware by XMODEM-CRC on a new
//                         pseudo-terminal
// The line front ends serve the first transmitter. Station server:
//   --station-port N [--station-user NAME] [--station-password TEXT]
//                         also a station server simulator on 127.0.0.1 (N 0: any free port)
//                         that takes that login (default operator/operator), knows the
//                         transmitters whose scenario says so and relays its transparent
//                         requests to the same transmitters
// Each transmitter takes firmware in kind-10 blocks and keeps a short event log in banks 0 and 1.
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
#include <vector>

#include "BootLoaderSimulator.h"
#include "DeviceDataSet.h"
#include "DeviceScenario.h"
#include "EngineFakeDevice.h"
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
                 "usage: %s [--scenario file.ini]... [--port N | --serial [PATH] | --usb |\n"
                 "       --modem [--dial connect|ok-connect|no-carrier|busy|no-dial-tone|silent]"
                 " [--silent-setup] [--silent-at] | --boot-loader]\n"
                 "       [--station-port N [--station-user NAME] [--station-password TEXT]]\n"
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
    const auto transmitter = static_cast<uint32_t>(engine.GetScenario().deviceId);
    log.SetBank(
        0, {ev::DeviceEvent(time, transmitter, 1, 1, 2001, 3, 9, 884, 1, {5}),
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

// One simulated transmitter with its event log and firmware receiver.
struct SimulatedTransmitter {
    std::shared_ptr<devsim::CDeviceEngine> engine;
    std::unique_ptr<devsim::CFirmwareReceiver> firmware =
        std::make_unique<devsim::CFirmwareReceiver>();
    std::unique_ptr<devsim::CEventLogDevice> eventLog = std::make_unique<devsim::CEventLogDevice>();

    explicit SimulatedTransmitter(devsim::DeviceScenario scenario)
        : engine(std::make_shared<devsim::CDeviceEngine>(std::move(scenario))) {
        firmware->Install(*engine);
        InstallEventLog(*eventLog, *engine);
    }
};

std::string DeviceIds(const std::vector<devsim::DeviceScenario>& scenarios) {
    std::string text;
    for (const auto& scenario : scenarios) {
        text += (text.empty() ? "" : ", ") + std::to_string(scenario.deviceId);
    }
    return text;
}

struct StationOptions {
    int port = -1;  // -1: no station server
    std::string user = "operator";
    std::string password = "operator";
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--make-firmware") == 0) {
        return MakeFirmware(argc, argv);
    }
    std::vector<devsim::DeviceScenario> scenarios;
    FrontEnd frontEnd = FrontEnd::kTcp;
    int port = 0;
    std::string linePath;
    devsim::ModemBehaviour modem;
    StationOptions station;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string error;
        const bool hasValue = i + 1 < argc;
        if ((arg == "--port" || arg == "--station-port") && hasValue) {
            int& value = arg == "--port" ? port : station.port;
            if (!ParseInt(argv[++i], value) || value < 0 || value > 65535) {
                std::fprintf(stderr, "bad port: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--station-user" && hasValue) {
            station.user = argv[++i];
        } else if (arg == "--station-password" && hasValue) {
            station.password = argv[++i];
        } else if (arg == "--scenario" && hasValue) {
            scenarios.emplace_back();
            if (!devsim::LoadScenarioFile(argv[++i], scenarios.back(), error)) {
                std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
                return 2;
            }
        } else if (arg == "--serial") {
            frontEnd = FrontEnd::kSerial;
            if (hasValue && argv[i + 1][0] == '/') {
                linePath = argv[++i];
            }
        } else if (arg == "--modem") {
            frontEnd = FrontEnd::kModem;
        } else if (arg == "--dial" && hasValue) {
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
    if (scenarios.empty()) {
        scenarios.emplace_back();
    }
    // Block the stop signals before any thread starts, then wait for one of them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<SimulatedTransmitter> transmitters;
    std::vector<std::shared_ptr<devsim::CDeviceEngine>> engines;
    for (const auto& scenario : scenarios) {
        transmitters.emplace_back(scenario);
        engines.push_back(transmitters.back().engine);
    }
    std::unique_ptr<devsim::CTcpDeviceSimulator> tcp;
    std::unique_ptr<devsim::CLineFrontEnd> line;
    std::string error;
    switch (frontEnd) {
        case FrontEnd::kTcp:
            tcp = std::make_unique<devsim::CTcpDeviceSimulator>(engines);
            if (!tcp->Start(static_cast<uint16_t>(port), error)) {
                std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
                return 1;
            }
            std::printf("Listening on 127.0.0.1:%u (DeviceID %s)\n", tcp->GetPort(),
                        DeviceIds(scenarios).c_str());
            break;
        case FrontEnd::kSerial:
            line = std::make_unique<devsim::CSerialDeviceSimulator>(engines.front());
            break;
        case FrontEnd::kModem:
            line = std::make_unique<devsim::CModemDeviceSimulator>(engines.front(), modem);
            break;
        case FrontEnd::kUsb:
            line = std::make_unique<devsim::CUsbDeviceSimulator>(engines.front());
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
                    line->GetPath().c_str(), scenarios.front().deviceId);
    }
    std::unique_ptr<stationsim::CStationServerSim> server;
    if (station.port >= 0) {
        server = std::make_unique<stationsim::CStationServerSim>(station.user, station.password);
        server->SetDataSet(stationsim::DataSetOfDevices(scenarios));
        server->SetDevice(std::make_shared<stationsim::CEngineFakeDevice>(engines));
        if (!server->Start(static_cast<uint16_t>(station.port))) {
            std::fprintf(stderr, "cannot listen for the station server on port %d\n", station.port);
            return 1;
        }
        std::printf("Station server on 127.0.0.1:%u (user %s)\n", server->GetPort(),
                    station.user.c_str());
    }
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    if (server) {
        server->Stop();
    }
    if (tcp) {
        tcp->Stop();
    }
    if (line) {
        line->Stop();
    }
    if (auto* loader = dynamic_cast<devsim::CBootLoaderSimulator*>(line.get())) {
        std::printf("Boot loader received %zu bytes\n", loader->GetReceived().size());
    }
    for (const auto& transmitter : transmitters) {
        if (size_t size = transmitter.firmware->GetBody().size(); size > 0) {
            std::printf("Firmware received by %d: %zu body bytes\n",
                        transmitter.engine->GetScenario().deviceId, size);
        }
    }
    return 0;
}
