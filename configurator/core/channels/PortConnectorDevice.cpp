/*
 * Opens the Port and Modem channels through a modem lower device. The settings are checked first,
 * then the serial port is opened. With a dial number set, the modem is probed (only when opening
 * for firmware), set up, sent the init string and made to dial. Without a number, Dial is still
 * called, with a null number. The stop flag is shared with the modem so that its answer waits end
 * on a stop. Every failure after the port opened goes through FailOpening, which closes the port,
 * and Close hangs up only when a number was set.
 */
#include "channels/PortConnectorDevice.h"

#include "base/Config.h"
#include "channels/serial/Modem.h"
#include "link/SettingsCheck.h"

CPortConnectorDevice::CPortConnectorDevice(CConfig* config, std::string sectionName,
                                           std::unique_ptr<CModemLowerDevice> modem)
    : CStreamConnectorDevice(config, std::move(sectionName)),
      modem_(modem ? std::move(modem) : std::make_unique<CModem>()) {}

CPortConnectorDevice::~CPortConnectorDevice() = default;

// A replacement modem takes the current stop flag at once. A null one makes every later Open fail
// with the bare "cannot open port" text.
void CPortConnectorDevice::SetModem(std::unique_ptr<CModemLowerDevice> modem) {
    modem_ = std::move(modem);
    if (modem_) {
        modem_->SetStopFlag(GetStopFlag());
    }
}

void CPortConnectorDevice::SetStopFlag(StopFlag stop) {
    CStreamConnectorDevice::SetStopFlag(stop);
    if (modem_) {
        modem_->SetStopFlag(std::move(stop));
    }
}

bool CPortConnectorDevice::Open(int /*deviceId*/) {
    return OpenPort(false);
}

bool CPortConnectorDevice::OpenForFirmware(int /*deviceId*/) {
    return OpenPort(true);
}

bool CPortConnectorDevice::OpenPort(bool checkPresence) {
    // Nothing is touched while a setting is missing.
    CSettingsCheck settings(GetConfig(), GetSectionName());
    const std::string port = settings.RequireText("Port", "Порт");
    const int speed = settings.RequireNumber("Speed", "Скорость");
    if (!settings.Passed()) {
        SetError(settings.Describe(kSettingsWindow));
        return false;
    }
    // Without a modem, or when it gives no failure text, the error carries no reason after the
    // colon.
    if (!modem_ || !modem_->Open(port, speed)) {
        std::string reason = modem_ ? modem_->GetOpenFailure() : std::string();
        SetError(reason.empty() ? "Невозможно открыть порт" : "Невозможно открыть порт: " + reason);
        return false;
    }
    const uint32_t answerMs = GetTimings().modemAnswerMs;
    const bool dialling = !dialNumber_.empty();
    // The "at" probe must be answered within modemAnswerMs; only OpenForFirmware asks for it.
    if (dialling && checkPresence) {
        if (!modem_->SendCommand("at", true) || !modem_->Wait(answerMs)) {
            return FailOpening("Модем не отвечает");
        }
    }
    // A stop or a lost line ends the opening before the next line is sent.
    const auto ended = [this] { return IsStopped() || !modem_->GetLineLoss().empty(); };
    if (dialling) {
        // The answers to the set-up and init strings are not judged.
        modem_->SendCommand(kModemSetup, true);
        modem_->Wait(answerMs);
        if (!initString_.empty() && !ended()) {
            modem_->SendCommand(initString_, true);
            modem_->Wait(answerMs);
        }
    }
    int result = -1;
    // ended() is checked once more here, so a stop or line loss during set-up skips Dial.
    if (ended() || !modem_->Dial(dialling ? dialNumber_.c_str() : nullptr, !dialling, result)) {
        return FailOpening(kTextNoConnection);
    }
    return true;
}

bool CPortConnectorDevice::FailOpening(const char* reason) {
    const std::string loss = modem_->GetLineLoss();
    SetError(loss.empty() ? reason : loss);
    modem_->Close();
    return false;
}

// Always answers true, even with no modem.
bool CPortConnectorDevice::Close() {
    if (modem_) {
        // Only a call that was made is hung up (Open closes the port when it makes none).
        if (!dialNumber_.empty()) {
            modem_->HangUp(true);
        }
        modem_->Close();
    }
    return true;
}
