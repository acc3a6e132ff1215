#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "DeviceEngine.h"
#include "SimWire.h"

namespace devsim {

// Where a front end writes the device's bytes.
class IStreamTransport {
public:
    virtual ~IStreamTransport() = default;
    virtual bool Send(const uint8_t* data, size_t length) = 0;
    // Waits; false when the front end is stopping.
    virtual bool Pause(uint32_t milliseconds) = 0;
};

// The byte-stream side of the device shared by every front end: cuts stream frames out of the
// received bytes, hands each request to the engine and writes its answer, playing the transport
// fault the engine chose.
class CStreamSession {
public:
    explicit CStreamSession(std::shared_ptr<CDeviceEngine> engine);

    // False when the connection is to be dropped.
    bool OnBytes(const uint8_t* data, size_t length, IStreamTransport& transport);
    // Forgets a partly received frame (a new connection starts).
    void Restart();

    CDeviceEngine& GetEngine() { return *engine_; }
    const std::shared_ptr<CDeviceEngine>& GetEngineHandle() const { return engine_; }
    int GetFrameCount() const;
    std::vector<std::vector<uint8_t>> GetReceivedFrames() const;

private:
    bool Answer(IStreamTransport& transport, const std::vector<uint8_t>& requestFrame,
                const PacketReply& reply);

    std::shared_ptr<CDeviceEngine> engine_;
    FrameReader reader_;
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> receivedFrames_;
};

}  // namespace devsim
