#pragma once

#include <memory>
#include <span>
#include <string>

#include "DeviceEngine.h"
#include "StationServerSim.h"

namespace stationsim {

// The transmitter simulator's command engine as the device behind the transparent request: the
// request's two words are the device ID and the packet kind, the rest is the body (address,
// code, data) that the engine answers without CRC and scrambling.
class CEngineFakeDevice : public IFakeDevice {
public:
    static constexpr const char* kTextNoAnswer = "Устройство не отвечает";
    static constexpr const char* kTextBadRequest = "Неверный формат запроса";

    explicit CEngineFakeDevice(std::shared_ptr<devsim::CDeviceEngine> engine)
        : engine_(std::move(engine)) {}

    bool Transact(std::span<const uint8_t> request, Bytes& answer, std::string& error) override;

private:
    const std::shared_ptr<devsim::CDeviceEngine> engine_;
};

}  // namespace stationsim
