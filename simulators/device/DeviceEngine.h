#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "DeviceScenario.h"

namespace devsim {

// One request as the device decoded it.
struct SimRequest {
    uint32_t deviceId = 0;
    uint32_t sessionWord = 0;
    uint16_t randomWord = 0;
    int kind = 0;
    int address = -1;           // kind 9 of an addressed device
    int code = -1;              // kind 9
    std::vector<uint8_t> data;  // command data (kind 9), session key (kind 2), block (kind 10)
    bool plain = false;         // came through the transparent path, without CRC and scrambling
};

// The answer of a command: result byte and data.
struct SimAnswer {
    int result = 0;
    std::vector<uint8_t> data;
};

// Ways to misbehave, chosen per test.
enum class Fault {
    kSilent,          // no answer at all
    kLate,            // the answer after `value` milliseconds
    kBadPayloadCrc,   // payload CRC wrong
    kBadHeaderCrc,    // header CRC wrong, payload right
    kOtherDeviceId,   // header carries device ID `value` (with a right CRC)
    kWrongKind,       // packet kind `value` in the answer (with a right CRC)
    kWrongAddress,    // address byte + 1 in the answer
    kWrongCode,       // command byte + 1 in the answer
    kShortAnswer,     // only `value` payload bytes in all (the CRC included when it fits)
    kSplit,           // the answer frame in `value` writes
    kTwoFrames,       // the answer frame twice in one write
    kGarbageFirst,    // `value` garbage bytes in front of the answer frame
    kEcho,            // the request frame sent back before the answer
    kDropConnection,  // the connection closed instead of an answer
};

struct FaultRule {
    Fault fault = Fault::kSilent;
    int kind = 9;   // packet kind it applies to (-1: any)
    int code = -1;  // command code it applies to (-1: any)
    int count = 1;  // answers it applies to (-1: all)
    int value = 0;
};

// The answer to one packet: the bytes to send (empty: none) and a transport fault for the front
// end to play.
struct PacketReply {
    std::vector<uint8_t> packet;
    std::optional<FaultRule> fault;
};

// The transmitter's behaviour, apart from any transport: takes decoded requests and produces
// answers. Front ends (TCP, and later serial, modem and USB) feed it packets; the station
// simulator feeds it transparent requests. Thread-safe.
class CDeviceEngine {
public:
    // Answers one command code in place of the built-in logic; nothing: no answer.
    using CommandHandler = std::function<std::optional<SimAnswer>(const SimRequest&)>;
    // Produces the answer bytes after the kind byte for a packet kind the engine does not know.
    using KindHandler = std::function<std::optional<std::vector<uint8_t>>(const SimRequest&)>;

    explicit CDeviceEngine(DeviceScenario scenario = {});

    // A whole packet (10-byte header and scrambled payload) from a byte-stream channel.
    PacketReply HandlePacket(const uint8_t* bytes, size_t length);
    // A request through the station server: kind and body (address, code, data); returns the
    // answer body (address, code, result, data) without CRC and scrambling. Nothing when the
    // device does not answer.
    std::optional<std::vector<uint8_t>> HandleTransparent(int deviceId, int kind,
                                                          const uint8_t* body, size_t length);

    // Command logic of kind 9: handlers first, then the scenario's results, command 14, and the
    // block store (a write code stores its block for the following read code). A connection
    // password write to the transmitter also replaces the password key for the next
    // authentication; a block too short to carry the password is refused with result 12.
    std::optional<SimAnswer> HandleCommand(const SimRequest& request);

    void SetCommandHandler(int code, CommandHandler handler);
    void SetKindHandler(int kind, KindHandler handler);
    void AddFault(const FaultRule& rule);
    void ClearFaults();

    // Every request decoded so far, in order.
    std::vector<SimRequest> GetRequests() const;
    // Packets refused: bad header CRC, another device ID, no key opens the payload.
    int GetRejectedCount() const;
    bool HasSession() const;
    uint32_t GetSessionKey() const;
    // The key of the connection password in force: the scenario's, until a password write that
    // the device accepted (command 141 or 13 to the transmitter itself) replaced it.
    uint32_t GetPasswordKey() const;
    std::optional<std::vector<uint8_t>> GetBlock(int address, int readCode) const;
    void SetBlock(int address, int readCode, std::vector<uint8_t> data);
    const DeviceScenario& GetScenario() const { return scenario_; }

private:
    std::optional<FaultRule> TakeFault(const SimRequest& request);
    bool DecodeRequest(const std::vector<uint8_t>& plain, SimRequest& request) const;
    std::optional<std::vector<uint8_t>> AnswerBody(const SimRequest& request);
    bool KnowsAddress(int address) const;
    bool IsOwnPasswordWrite(const SimRequest& request) const;
    // Takes the new connection password from its block; false when the block is too short to
    // carry it.
    bool TakePassword(const SimRequest& request);

    const DeviceScenario scenario_;
    mutable std::mutex lock_;
    uint32_t passwordKey_;
    std::optional<uint32_t> sessionKey_;
    std::map<std::pair<int, int>, std::vector<uint8_t>> blocks_;
    std::map<int, CommandHandler> commandHandlers_;
    std::map<int, KindHandler> kindHandlers_;
    std::vector<FaultRule> faults_;
    std::vector<SimRequest> requests_;
    int rejected_ = 0;
};

// The engine whose transmitter has that DeviceID; the first when none has (it refuses the
// request as a device of another ID would). `engines` is not empty.
CDeviceEngine& EngineOfDevice(const std::vector<std::shared_ptr<CDeviceEngine>>& engines,
                              int32_t deviceId);

}  // namespace devsim
