#include "jobs/JobSetup.h"

#include "base/CodeTables.h"
#include "base/Cp1251.h"
#include "base/Exception.h"
#include "devices/DeviceHelper.h"
#include "jobs/JobProgress.h"

namespace {

constexpr size_t kPasswordKeyBytes = 8;

uint32_t ReadU32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

}  // namespace

uint32_t MakePasswordKey(std::string_view password, int32_t deviceId) {
    std::string bytes = Utf8ToCp1251(password);
    bytes.resize(kPasswordKeyBytes, ' ');
    return ReadU32(bytes, 0) ^ ReadU32(bytes, 4) ^ static_cast<uint32_t>(deviceId);
}

FirmwareTransport ChooseFirmwareTransport(std::string_view channelName, bool controlPanel) {
    if (channelName == CConnectorDevice::kModemSection ||
        channelName == CConnectorDevice::kLanSection) {
        return {false, true, 256, true};
    }
    if (channelName == CConnectorDevice::kUsbSection ||
        channelName == CConnectorDevice::kNetSection) {
        return {false, true, 1024, false};
    }
    // The Port channel: a control panel takes stream blocks, a transmitter's boot loader XMODEM.
    if (controlPanel) {
        return {false, true, 128, true};
    }
    return {true, false, 0, false};
}

CJobSetup::CJobSetup(CDeviceHelper& helper, CJobUserInterface& ui, JobKind kind)
    : helper_(helper), ui_(ui), kind_(kind) {}

bool CJobSetup::FindTarget(CDeviceObject* object, std::optional<int32_t> serialNumber,
                           JobTarget& target) const {
    if (object == nullptr) {
        return false;
    }
    CDeviceObject* owner = object;
    if (kind_ == JobKind::kFirmware && object->GetKind() == kDeviceKindPkp && serialNumber) {
        target.deviceId = *serialNumber;
    } else {
        owner = helper_.GetMasterTransmitter(object);
        if (owner == nullptr) {
            return false;
        }
        target.deviceId = owner->GetDeviceID();
    }
    target.object = owner;
    target.password = owner->GetPassword();
    target.phoneNumber = owner->GetPhoneNumber();
    return true;
}

bool CJobSetup::ChooseChannel(const JobTarget& target) {
    CConfig& config = helper_.GetConfig();
    const std::string init = config.GetString(CConnectorDevice::kModemSection, "Init", "");
    const std::string name = config.GetString(CDeviceHelper::kMainSection, "Channel", "");
    auto refuse = [&](const char* text) {
        ui_.ShowMessage(kErrorCaption, text, CUserInterface::MessageIcon::kError);
        return false;
    };

    channel_ = nullptr;
    if (name == CConnectorDevice::kLanSection) {
        if (helper_.GetLanChannel().GetServerClient() == nullptr) {
            return refuse(kind_ == JobKind::kCommands ? "Отсутсвует подключение к серверу ПЦН"
                                                      : "Не загружена библиотека клиента ПЦН");
        }
        channel_ = &helper_.GetLanChannel();
    } else if (name == CConnectorDevice::kModemSection) {
        if (target.phoneNumber.empty()) {
            return refuse("Не задан номер телефона для дозвона");
        }
        CPortConnectorDevice& modem = helper_.GetModemChannel();
        modem.SetInitString(init);
        modem.SetDialNumber(target.phoneNumber);
        channel_ = &modem;
    } else if (name == CConnectorDevice::kUsbSection) {
        channel_ = &helper_.GetUsbChannel();
    } else if (name == CConnectorDevice::kNetSection) {
        channel_ = &helper_.GetNetChannel();
    } else if (name == CConnectorDevice::kPortSection || kind_ == JobKind::kFirmware) {
        channel_ = &helper_.GetPortChannel();
    } else {
        // An unknown channel: the connector keeps the channel it has.
        channel_ = helper_.GetConnector().GetChannel();
    }
    if (channel_ == &helper_.GetPortChannel()) {
        // The Port channel is a plain serial line.
        CPortConnectorDevice& port = helper_.GetPortChannel();
        port.SetDialNumber({});
        port.SetInitString({});
    }
    if (channel_ == nullptr) {
        return false;
    }
    // No device answers to -1, which is also what marks a job as ended: the job would end
    // before it began.
    if (target.deviceId == -1) {
        return refuse(target.object != nullptr && target.object->GetKind() != kDeviceKindSpi
                          ? "Неверный серийный номер устройства"
                          : "Не задан заводской номер СПИ");
    }
    return true;
}

std::string CJobSetup::GetChannelName() const {
    return channel_ != nullptr ? channel_->GetSectionName() : std::string();
}

void CJobSetup::PrepareSession(const JobTarget& target, bool softProtocol) {
    CConnector& connector = helper_.GetConnector();
    connector.SetChannel(channel_);
    if (channel_ != nullptr) {
        // A fresh protocol object: nothing of an earlier job (an answer, a wake-up, the
        // firmware mode) carries over.
        if (softProtocol) {
            channel_->AttachSoftProtocol(connector.CreateSoftProtocol());
        } else {
            channel_->AttachProtocol(connector.CreateStreamProtocol());
        }
    }
    connector.ClearMessages();
    // The authentication that opens the job waits as long as its commands do.
    connector.SetTimeout(helper_.GetAnswerTimeoutMs());
    connector.SetDeviceId(target.deviceId);
    connector.SetPasswordKey(MakePasswordKey(target.password, target.deviceId));
}

bool CJobSetup::Run(SockTools::Win32::CThread& worker, const JobProgressOptions& options) {
    CConnector& connector = helper_.GetConnector();
    CJobProgress progress(connector);
    {
        // The progress reads every line the job posts, from its first on: a job whose lines
        // come faster than the window shows them waits for it rather than lose one. Once the
        // progress is over nothing reads, and the job waits for no reader.
        CConnector::CReaderScope reader(connector);
        try {
            worker.Start();
        } catch (const SockTools::Win32::CException& error) {
            connector.SetDeviceId(-1);
            ui_.ShowMessage(kErrorCaption, error.what(), CUserInterface::MessageIcon::kError);
            return true;
        }
        ui_.RunJobProgress(progress, options);
    }
    worker.Wait();
    return progress.IsFailureShown();
}
