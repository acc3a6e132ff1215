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
// received bytes, hands each request to the engine of the DeviceID in its packet header (the
// first engine when none has it, which refuses the packet) and writes its answer, playing the
// transport fault the engine chose.
class CStreamSession {
public:
    explicit CStreamSession(std::shared_ptr<CDeviceEngine> engine);
    // Several transmitters behind one line; not empty.
    explicit CStreamSession(std::vector<std::shared_ptr<CDeviceEngine>> engines);

    // False when the connection is to be dropped.
    bool OnBytes(const uint8_t* data, size_t length, IStreamTransport& transport);
    // Forgets a partly received frame (a new connection starts).
    void Restart();

    // The first transmitter.
    CDeviceEngine& GetEngine() { return *engines_.front(); }
    const std::shared_ptr<CDeviceEngine>& GetEngineHandle() const { return engines_.front(); }
    int GetFrameCount() const;
    std::vector<std::vector<uint8_t>> GetReceivedFrames() const;

private:
    bool Answer(IStreamTransport& transport, const std::vector<uint8_t>& requestFrame,
                const PacketReply& reply);

    std::vector<std::shared_ptr<CDeviceEngine>> engines_;
    FrameReader reader_;
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> receivedFrames_;
};

}  // namespace devsim
