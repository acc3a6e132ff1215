/*
 * Turns received stream bytes into engine calls and writes back the answers through an
 * IStreamTransport. OnBytes feeds the FrameReader, records every whole frame under the lock,
 * answers only frames bound for the device and picks the engine from the first four data bytes.
 * Answer wraps the engine's packet in a frame and carries out the FaultRule the reply holds:
 * delaying, echoing, padding, doubling or splitting the frame. Restart clears the reader between
 * connections; the frame list lasts across them.
 */
#include "StreamSession.h"

#include <algorithm>

namespace devsim {

// The single engine goes into a one-element vector, so both constructors share one path.
CStreamSession::CStreamSession(std::shared_ptr<CDeviceEngine> engine)
    : CStreamSession(std::vector{std::move(engine)}) {}

CStreamSession::CStreamSession(std::vector<std::shared_ptr<CDeviceEngine>> engines)
    : engines_(std::move(engines)) {}

void CStreamSession::Restart() {
    // A fresh reader, so a partial frame left by the last connection is not joined to the bytes of
    // the next.
    reader_ = FrameReader();
}

int CStreamSession::GetFrameCount() const {
    // lock_ guards only receivedFrames_, which other threads read while the serving thread adds to
    // it.
    std::lock_guard<std::mutex> lock(lock_);
    return static_cast<int>(receivedFrames_.size());
}

std::vector<std::vector<uint8_t>> CStreamSession::GetReceivedFrames() const {
    std::lock_guard<std::mutex> lock(lock_);
    return receivedFrames_;
}

bool CStreamSession::OnBytes(const uint8_t* data, size_t length, IStreamTransport& transport) {
    reader_.Push(data, length);
    Frame frame;
    // One chunk can hold several frames; each is recorded and answered in order.
    while (reader_.Next(frame)) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            // The frame is recorded before the direction check, so frames from the device side are
            // counted too.
            receivedFrames_.push_back(frame.raw);
        }
        if (frame.direction != kToDevice) {
            continue;
        }
        // The DeviceID is the first four data bytes, low byte first; shorter data looks up
        // DeviceID 0.
        const uint32_t deviceId = frame.data.size() >= 4 ? ReadU32(frame.data.data()) : 0;
        PacketReply reply = EngineOfDevice(engines_, static_cast<int32_t>(deviceId))
                                .HandlePacket(frame.data.data(), frame.data.size());
        // A false Answer stops at once; frames still in the reader stay unanswered.
        if (!Answer(transport, frame.raw, reply)) {
            return false;
        }
    }
    return true;
}

bool CStreamSession::Answer(IStreamTransport& transport, const std::vector<uint8_t>& requestFrame,
                            const PacketReply& reply) {
    const std::optional<FaultRule>& fault = reply.fault;
    // kSilent is only a placeholder for "no rule"; kind is read only when a rule is present.
    const Fault kind = fault ? fault->fault : Fault::kSilent;
    if (fault && kind == Fault::kDropConnection) {
        // kDropConnection sends nothing and makes OnBytes return false, so the front end drops the
        // connection.
        return false;
    }
    if (reply.packet.empty()) {
        // An empty packet sends nothing, whatever the rule, and keeps the connection.
        return true;
    }
    std::vector<uint8_t> frame = EncodeFrame(kFromDevice, reply.packet);
    if (!fault) {
        return transport.Send(frame.data(), frame.size());
    }
    switch (kind) {
        case Fault::kLate:
            // The normal frame goes out after value milliseconds; false from Pause means the front
            // end is stopping.
            if (!transport.Pause(static_cast<uint32_t>(fault->value))) {
                return false;
            }
            break;
        case Fault::kEcho:
            // The request frame goes back as it came, then the answer 2 ms later.
            if (!transport.Send(requestFrame.data(), requestFrame.size()) || !transport.Pause(2)) {
                return false;
            }
            break;
        case Fault::kGarbageFirst:
            // At least one 0x55 byte goes before the frame; a value of 0 or below still gives one.
            frame.insert(frame.begin(), static_cast<size_t>(std::max(fault->value, 1)), 0x55);
            break;
        case Fault::kTwoFrames: {
            std::vector<uint8_t> twice = frame;
            twice.insert(twice.end(), frame.begin(), frame.end());
            frame = std::move(twice);
            break;
        }
        case Fault::kSplit: {
            // At least two pieces of ceiling size, each followed by 2 ms: a 30-byte frame with
            // value 4 gives steps of 8 and pieces of 8, 8, 8 and 6; a value above the frame size
            // gives one-byte pieces.
            size_t parts = static_cast<size_t>(std::max(fault->value, 2));
            size_t step = (frame.size() + parts - 1) / parts;
            for (size_t offset = 0; offset < frame.size(); offset += step) {
                size_t piece = std::min(step, frame.size() - offset);
                if (!transport.Send(frame.data() + offset, piece) || !transport.Pause(2)) {
                    return false;
                }
            }
            return true;
        }
        default:
            // Any other kind, kSilent among them, sends the frame unchanged.
            break;
    }
    return transport.Send(frame.data(), frame.size());
}

}  // namespace devsim
