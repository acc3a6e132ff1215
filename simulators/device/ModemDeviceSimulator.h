#pragma once

#include <memory>

#include "LineFrontEnd.h"
#include "ModemEmulator.h"

namespace devsim {

// The transmitter behind a modem: the line first carries the AT dialogue; once a dial connects,
// the data phase reaches the device until "+++" and "ath" end the call.
class CModemDeviceSimulator : public CLineFrontEnd {
public:
    CModemDeviceSimulator(std::shared_ptr<CDeviceEngine> engine, ModemBehaviour behaviour);
    ~CModemDeviceSimulator() override { Stop(); }

    const CModemEmulator& GetModem() const { return modem_; }

protected:
    void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point when) override {
        modem_.OnLineBytes(data, length, when);
    }

private:
    CModemEmulator modem_;
};

}  // namespace devsim
