#pragma once

#include <atomic>
#include <string>

#include "channels/LanServerClient.h"
#include "link/ConnectorDevice.h"

// The LAN channel: reaches a device through the monitoring-station server. It carries no frames
// and no protocol object; payloads travel without CRC and scrambling, and it opens without
// authentication (flags 3).
class CLanConnectorDevice : public CConnectorDevice {
public:
    static constexpr size_t kAnswerBufferSize = 8192;

    using CConnectorDevice::CConnectorDevice;

    uint32_t GetFlags() const override { return kNoAuthentication | kPlainPayload; }
    void AttachSoftProtocol(std::shared_ptr<CProtocol> /*protocol*/) override {}
    void AttachProtocol(std::shared_ptr<CProtocol> /*protocol*/) override {}
    bool Open(int deviceId) override;
    bool Close() override { return true; }
    // Ends the server request the worker waits in.
    void WakeForStop() override;
    // Hands the request body to the server's transparent request and rebuilds the answer as
    // random word, kind and the device's bytes.
    bool Transact(CRequestPacket* packet) override;

    // A firmware block through the server's transparent request (kind 10, without CRC and
    // scrambling). A length of 1 or less answers 0 without sending anything.
    int SoftRequest(const uint8_t* data, size_t length, int& blockIndex, int& blockSize) override;

    // The station server connection of the job; not owned (null: none).
    void SetServerClient(CLanServerClient* client) { client_ = client; }
    CLanServerClient* GetServerClient() const { return client_; }

private:
    // The reason of a failed server request: the library's text, or one of the channel's own
    // when the library has none.
    void SetServerFailure(CLanServerClient& client, int result);

    std::atomic<CLanServerClient*> client_{nullptr};
};
