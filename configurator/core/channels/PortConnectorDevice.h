#pragma once

#include <memory>
#include <string>

#include "channels/ModemLowerDevice.h"
#include "channels/StreamConnectorDevice.h"

// The Port channel (a direct adapter on a serial port) and the Modem channel (a data call through
// a modem on a serial port). With a dial number the modem is set up and dials; without one the
// port is a plain serial line.
class CPortConnectorDevice : public CStreamConnectorDevice {
public:
    // The modem set-up string sent before dialling.
    static constexpr const char* kModemSetup =
        "ATV1Q0E0&D2S0=0;+FCLASS=0;+CSNS=4;+IFC=0,0;+CBST=7,0,1;+CMEE=0;+CSMS=1;+CMGF=0;"
        "+CLIP=1;+CNMI=2,0,0,0,0;+CREG=1;+WAIP=1;+CRC=1";

    // Without a lower device given, the channel drives a serial port of its own (CModem).
    CPortConnectorDevice(CConfig* config, std::string sectionName,
                         std::unique_ptr<CModemLowerDevice> modem = nullptr);
    ~CPortConnectorDevice() override;

    bool Open(int deviceId) override;
    bool OpenForFirmware(int deviceId) override;
    bool Close() override;
    CLowerDevice* GetLowerDevice() const override { return modem_.get(); }
    // The modem's answer waits watch the flag too.
    void SetStopFlag(StopFlag stop) override;

    void SetModem(std::unique_ptr<CModemLowerDevice> modem);
    // Set by the job set-up before each job: the Modem channel gets the object's phone number and
    // the extra init string; the Port channel gets both empty.
    void SetDialNumber(std::string number) { dialNumber_ = std::move(number); }
    void SetInitString(std::string init) { initString_ = std::move(init); }
    const std::string& GetDialNumber() const { return dialNumber_; }
    const std::string& GetInitString() const { return initString_; }

private:
    static constexpr const char* kTextNoConnection = "Невозможно установить соединение";

    bool OpenPort(bool checkPresence);
    // Closes the port and fails the opening with the reason, or with the line's loss when the
    // line went away.
    bool FailOpening(const char* reason);

    std::unique_ptr<CModemLowerDevice> modem_;
    std::string dialNumber_;
    std::string initString_;
};
