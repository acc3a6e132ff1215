#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "link/ChannelTimings.h"

class CConfig;
class CProtocol;
class CRequestPacket;

// The connector's view of one way to reach a transmitter. Each channel reads its settings from
// its own section of the ini store, opens and closes its transport and carries one request
// packet at a time. A failing operation returns false and leaves its Russian text in the error
// text, which the connector posts.
class CConnectorDevice {
public:
    // Flag bits.
    static constexpr uint32_t kNoAuthentication = 1;  // open without authentication
    static constexpr uint32_t kPlainPayload = 2;      // no payload CRC and no scrambling
    static constexpr uint32_t kSoftMode = 4;          // the firmware-mode protocol is attached

    // Section names, which are also the channels' identities.
    static constexpr const char* kPortSection = "Channel.Port";
    static constexpr const char* kUsbSection = "Channel.USB";
    static constexpr const char* kModemSection = "Channel.Modem";
    static constexpr const char* kLanSection = "Channel.Lan";
    static constexpr const char* kNetSection = "Channel.NET";

    // The window where a user sets a channel's parameters.
    static constexpr const char* kSettingsWindow = "Настройки";
    // Reasons shared by the channels.
    static constexpr const char* kTextNotSent = "Не удалось передать запрос";
    static constexpr const char* kTextAnswerNotKept =
        "Не удалось принять ответ: недостаточно памяти";

    // The ini store is not owned and must outlive the channel.
    CConnectorDevice(CConfig* config, std::string sectionName);
    CConnectorDevice(const CConnectorDevice&) = delete;
    CConnectorDevice& operator=(const CConnectorDevice&) = delete;
    virtual ~CConnectorDevice() = default;

    // One firmware exchange (see CConnector::SoftRequest): 0 acknowledged, a device error code,
    // -1 no answer, -2 failed transfer, -3 the receiver is ready again.
    virtual int SoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                            int& blockSize) = 0;
    // Waits for the firmware receiver to be ready; true at once where there is no boot loader.
    virtual bool SoftSync(uint32_t /*milliseconds*/) { return true; }
    virtual uint32_t GetFlags() const { return flags_; }
    // Sends a request built by the connector and stores the answer in it.
    virtual bool Transact(CRequestPacket* packet) = 0;
    // True when the channel scrambles a packet's payload with the session key itself, in the
    // same pass as it frames the packet (CRequestPacket::SealPayloadWhileFraming).
    virtual bool SealsWhileFraming() const { return false; }
    virtual std::shared_ptr<CProtocol> GetProtocol() const { return nullptr; }
    // Flags := soft mode, and binds the firmware-mode protocol to the lower device.
    virtual void AttachSoftProtocol(std::shared_ptr<CProtocol> protocol);
    // Flags := 0, and binds the stream protocol to the lower device.
    virtual void AttachProtocol(std::shared_ptr<CProtocol> protocol);
    virtual bool Open(int deviceId) = 0;
    virtual bool OpenForFirmware(int deviceId) { return Open(deviceId); }
    virtual bool Close() = 0;

    const std::string& GetSectionName() const { return sectionName_; }
    std::string GetErrorText() const;
    void SetError(std::string text);

    int GetDeviceId() const { return deviceId_; }
    void SetDeviceId(int deviceId) { deviceId_ = deviceId; }
    uint32_t GetSessionKey() const { return sessionKey_; }
    void SetSessionKey(uint32_t key) { sessionKey_ = key; }

    // The job's stop flag (the connector's; null: none). The channel's waits for an answer on the
    // worker end once it is set, as if their time had run out.
    using StopFlag = std::shared_ptr<const std::atomic<bool>>;
    virtual void SetStopFlag(StopFlag stop);
    StopFlag GetStopFlag() const;
    bool IsStopped() const;
    // Called on the thread that stops the job, after the stop flag was set: wakes a wait that
    // does not watch the flag itself.
    virtual void WakeForStop() {}

    const ChannelTimings& GetTimings() const { return timings_; }
    virtual void SetTimings(const ChannelTimings& timings) { timings_ = timings; }

protected:
    // Binds a protocol object to the lower device; channels without one only keep the flags.
    virtual void BindProtocol(std::shared_ptr<CProtocol> /*protocol*/) {}
    CConfig* GetConfig() const { return config_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }

private:
    CConfig* const config_;
    const std::string sectionName_;
    mutable std::mutex errorLock_;
    std::string errorText_;
    std::atomic<int> deviceId_{-1};
    std::atomic<uint32_t> sessionKey_{0};
    std::atomic<uint32_t> flags_{0};
    ChannelTimings timings_;
    mutable std::mutex stopLock_;
    StopFlag stop_;
};
