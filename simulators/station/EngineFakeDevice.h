#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DeviceEngine.h"
#include "StationServerSim.h"

namespace stationsim {

// The transmitter simulator's command engines as the devices behind the transparent request: the
// request's two words are the device ID and the packet kind, the rest is the body (address,
// code, data) that the engine of that device ID answers without CRC and scrambling.
class CEngineFakeDevice : public IFakeDevice {
public:
    static constexpr const char* kTextNoAnswer = "Устройство не отвечает";
    static constexpr const char* kTextBadRequest = "Неверный формат запроса";

    explicit CEngineFakeDevice(std::shared_ptr<devsim::CDeviceEngine> engine)
        : engines_{std::move(engine)} {}
    // Not empty.
    explicit CEngineFakeDevice(std::vector<std::shared_ptr<devsim::CDeviceEngine>> engines)
        : engines_(std::move(engines)) {}

    bool Transact(std::span<const uint8_t> request, Bytes& answer, std::string& error) override;

private:
    const std::vector<std::shared_ptr<devsim::CDeviceEngine>> engines_;
};

}  // namespace stationsim
