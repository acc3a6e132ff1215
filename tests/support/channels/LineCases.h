#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceEngine.h"
#include "FastModem.h"
#include "LineFrontEnd.h"
#include "ModemDeviceSimulator.h"
#include "UsbDeviceSimulator.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/UsbConnectorDevice.h"

// Header only: the byte-stream channels whose line runs over a pseudo-terminal (the serial
// adapter, the modem data call, the USB report device), each against the simulated transmitter
// behind its own front end, for the tests and benchmarks of a line that goes away.
struct LineCase {
    const char* name;
    std::function<std::unique_ptr<devsim::CLineFrontEnd>(std::shared_ptr<devsim::CDeviceEngine>)>
        makeSimulator;
    // The channel, its section in `config` aimed at the simulator's line.
    std::function<std::unique_ptr<CConnectorDevice>(CConfig& config, const std::string& path)>
        makeChannel;
    // The reason a lost line gives: "Связь с прибором потеряна: " + lostWhat + path + lostHow.
    std::string lostWhat;
    std::string lostHow;
};

inline std::vector<LineCase> LineCases() {
    return {
        {"serial adapter",
         [](auto engine) { return std::make_unique<devsim::CSerialDeviceSimulator>(engine); },
         [](CConfig& config, const std::string& path) -> std::unique_ptr<CConnectorDevice> {
             config.SetValue("Channel.Port", "Port", path);
             config.SetValue("Channel.Port", "Speed", "115200");
             return std::make_unique<CPortConnectorDevice>(&config, "Channel.Port");
         },
         "порт ", " отключён"},
        {"modem data call",
         [](auto engine) {
             devsim::ModemBehaviour behaviour;
             behaviour.escapeSilenceMs = 30;
             return std::make_unique<devsim::CModemDeviceSimulator>(engine, behaviour);
         },
         [](CConfig& config, const std::string& path) -> std::unique_ptr<CConnectorDevice> {
             config.SetValue("Channel.Modem", "Port", path);
             config.SetValue("Channel.Modem", "Speed", "9600");
             auto channel =
                 std::make_unique<CPortConnectorDevice>(&config, "Channel.Modem", MakeFastModem());
             channel->SetTimings(FastModemChannelTimings());
             channel->SetDialNumber("5551234");
             return channel;
         },
         "порт ", " отключён"},
        {"USB report device",
         [](auto engine) { return std::make_unique<devsim::CUsbDeviceSimulator>(engine); },
         [](CConfig& config, const std::string& path) -> std::unique_ptr<CConnectorDevice> {
             config.SetValue("Channel.USB", "Device", path);
             return std::make_unique<CUsbConnectorDevice>(&config, "Channel.USB");
         },
         "устройство ", " отключено"},
    };
}

// A transmitter that never answers command `code`.
inline std::shared_ptr<devsim::CDeviceEngine> MakeEngineSilentOn(int code) {
    auto engine = std::make_shared<devsim::CDeviceEngine>();
    engine->AddFault({devsim::Fault::kSilent, 9, code, -1, 0});
    return engine;
}

inline bool HasRequest(const devsim::CDeviceEngine& engine, int code) {
    for (const devsim::SimRequest& request : engine.GetRequests()) {
        if (request.code == code) {
            return true;
        }
    }
    return false;
}
