#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "DeviceEngine.h"
#include "channels/LanServerClient.h"

// Header only, for suites that link irvak_core and irvak_device_simulator: a station server
// connection that relays transparent requests to the simulator's engine, as the station simulator
// does.
class CRelayServerClient : public CLanServerClient {
public:
    explicit CRelayServerClient(devsim::CDeviceEngine& engine) : engine_(engine) {}

    bool IsConnected() override { return connected; }
    int Transparent(int deviceId, int kind, const uint8_t* data, size_t length, uint8_t* output,
                    size_t outputSize, size_t& written) override {
        lastRequest.assign(data, data + length);
        if (failWith != 0) {
            return failWith;
        }
        std::optional<std::vector<uint8_t>> answer =
            emptyAnswer ? std::vector<uint8_t>{}
                        : engine_.HandleTransparent(deviceId, kind, data, length);
        if (!answer) {
            return 3;  // time-out
        }
        written = std::min(answer->size(), outputSize);
        if (written > 0) {
            std::memcpy(output, answer->data(), written);
        }
        return 0;
    }
    std::string QueryText() override { return text; }

    bool connected = true;
    // The library's text of the last failure.
    std::string text = "Сервер: устройство недоступно";
    bool emptyAnswer = false;
    int failWith = 0;
    std::vector<uint8_t> lastRequest;

private:
    devsim::CDeviceEngine& engine_;
};
