/*
 * Plays a transmitter's side of the packet protocol apart from any transport. HandlePacket checks
 * the header's CRC and device ID, opens the scrambled payload with the password key (accepting
 * only an authentication there) or else with the session key, and decodes it with DecodeRequest.
 * It then logs the request, uses up any matching FaultRule, builds the answer body through
 * AnswerBody and HandleCommand, and seals and heads the answer, bent as the fault asks.
 * HandleTransparent runs the same decoding and answer logic on an unscrambled body. Handlers are
 * copied out under lock_ and called outside it, so a handler may call engine methods such as
 * SetBlock without deadlocking on the non-recursive mutex.
 */
#include "DeviceEngine.h"

#include <algorithm>
#include <string_view>

#include "SimWire.h"
#include "protocol/Crc16.h"

namespace devsim {

namespace {

// Kind 2 carries the new session key in its data; kind 9 is the command kind whose body holds the
// optional address and the code; command 14 is answered with device ID, model and version.
constexpr int kAuthenticationKind = 2;
constexpr int kCommandKind = 9;
constexpr int kTypeQuery = 14;
constexpr int kNoDeviceOnInterface = 2;  // result byte: the addressed device does not answer
constexpr int kBadDataFormat = 12;       // result byte: the data cannot be taken

// Where a connection password block carries the password's eight windows-1251 bytes: the newer
// command set after the block's marker, the older one from its start.
struct PasswordWrite {
    int code;
    size_t offset;
};
// Found by command code: a code 141 write needs at least 9 data bytes (marker plus password), a
// code 13 write at least 8.
constexpr PasswordWrite kPasswordWrites[] = {{141, 1}, {13, 0}};
constexpr size_t kPasswordBytes = 8;

// Linear search, null for any code that is not a password write; IsOwnPasswordWrite relies on the
// null, while TakePassword dereferences the result unchecked.
const PasswordWrite* FindPasswordWrite(int code) {
    for (const PasswordWrite& write : kPasswordWrites) {
        if (write.code == code) {
            return &write;
        }
    }
    return nullptr;
}

}  // namespace

// passwordKey_ and blocks_ are built from scenario_, not from the moved-from parameter. This works
// because scenario_ is declared before them and so is initialised first.
CDeviceEngine::CDeviceEngine(DeviceScenario scenario)
    : scenario_(std::move(scenario)),
      passwordKey_(
          DerivePasswordKey(scenario_.password, static_cast<uint32_t>(scenario_.deviceId))),
      blocks_(scenario_.blocks) {}

// Replaces any earlier handler for the code; an empty std::function acts as no handler, since
// HandleCommand tests it before calling.
void CDeviceEngine::SetCommandHandler(int code, CommandHandler handler) {
    std::lock_guard<std::mutex> lock(lock_);
    commandHandlers_[code] = std::move(handler);
}

void CDeviceEngine::SetKindHandler(int kind, KindHandler handler) {
    std::lock_guard<std::mutex> lock(lock_);
    kindHandlers_[kind] = std::move(handler);
}

// Rules keep their insertion order and TakeFault applies the first that matches, so an earlier
// broad rule hides a later narrow one.
void CDeviceEngine::AddFault(const FaultRule& rule) {
    std::lock_guard<std::mutex> lock(lock_);
    faults_.push_back(rule);
}

void CDeviceEngine::ClearFaults() {
    std::lock_guard<std::mutex> lock(lock_);
    faults_.clear();
}

std::vector<SimRequest> CDeviceEngine::GetRequests() const {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

int CDeviceEngine::GetRejectedCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return rejected_;
}

bool CDeviceEngine::HasSession() const {
    std::lock_guard<std::mutex> lock(lock_);
    return sessionKey_.has_value();
}

uint32_t CDeviceEngine::GetPasswordKey() const {
    std::lock_guard<std::mutex> lock(lock_);
    return passwordKey_;
}

uint32_t CDeviceEngine::GetSessionKey() const {
    std::lock_guard<std::mutex> lock(lock_);
    return sessionKey_.value_or(0);
}

std::optional<std::vector<uint8_t>> CDeviceEngine::GetBlock(int address, int readCode) const {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = blocks_.find({address, readCode});
    if (it == blocks_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void CDeviceEngine::SetBlock(int address, int readCode, std::vector<uint8_t> data) {
    std::lock_guard<std::mutex> lock(lock_);
    blocks_[{address, readCode}] = std::move(data);
}

// Takes the first rule whose kind and code match, with -1 in the rule matching anything. A
// positive count is used up: a rule added with count 2 fires twice and is erased on the second
// match, while a count of -1 or 0 never reaches zero and fires every time. The returned copy is
// taken before the decrement. A non-command request has code -1, so only rules with code -1 match
// it.
std::optional<FaultRule> CDeviceEngine::TakeFault(const SimRequest& request) {
    std::lock_guard<std::mutex> lock(lock_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if ((it->kind != -1 && it->kind != request.kind) ||
            (it->code != -1 && it->code != request.code)) {
            continue;
        }
        FaultRule rule = *it;
        if (it->count > 0 && --it->count == 0) {
            faults_.erase(it);
        }
        return rule;
    }
    return std::nullopt;
}

// Consulted only for addressed devices: the transmitter's own address or any child listed in the
// scenario.
bool CDeviceEngine::KnowsAddress(int address) const {
    return address == scenario_.address || scenario_.children.count(address) != 0;
}

// The connection password belongs to the transmitter, not to a device behind it.
bool CDeviceEngine::IsOwnPasswordWrite(const SimRequest& request) const {
    // For a device without addresses, every 141 or 13 write counts as the transmitter's own.
    return FindPasswordWrite(request.code) != nullptr &&
           (!scenario_.addressed || request.address == scenario_.address);
}

// HandleCommand calls this only after IsOwnPasswordWrite, so the code is known here. The eight
// bytes are taken as they stand, already windows-1251, hence PasswordKeyOfBytes rather than
// DerivePasswordKey. Only the store is guarded, and the session key stays until the next
// authentication.
bool CDeviceEngine::TakePassword(const SimRequest& request) {
    const size_t offset = FindPasswordWrite(request.code)->offset;
    if (request.data.size() < offset + kPasswordBytes) {
        return false;
    }
    const std::string_view password(reinterpret_cast<const char*>(request.data.data()) + offset,
                                    kPasswordBytes);
    const uint32_t key = PasswordKeyOfBytes(password, static_cast<uint32_t>(scenario_.deviceId));
    std::lock_guard<std::mutex> lock(lock_);
    passwordKey_ = key;
    return true;
}

// Layout: two-byte random word, kind byte, then for kind 9 the address byte (addressed devices
// only) and the code byte; the rest becomes data. Example, addressed: {r0, r1, 9, 2, 16, 0xAA}
// gives address 2, code 16 and data {0xAA}. Other kinds leave address and code untouched. Fewer
// than 3 bytes, or a kind-9 payload lacking its address or code, fails.
bool CDeviceEngine::DecodeRequest(const std::vector<uint8_t>& plain, SimRequest& request) const {
    if (plain.size() < 3) {
        return false;
    }
    request.randomWord = ReadU16(plain.data());
    request.kind = plain[2];
    size_t offset = 3;
    if (request.kind == kCommandKind) {
        size_t needed = scenario_.addressed ? 2 : 1;
        if (plain.size() < offset + needed) {
            return false;
        }
        if (scenario_.addressed) {
            request.address = plain[offset++];
        }
        request.code = plain[offset++];
    }
    request.data.assign(plain.begin() + static_cast<long>(offset), plain.end());
    return true;
}

// Precedence: a registered handler first. Then, on addressed devices only, result 2 for an address
// that is neither the transmitter's nor a child's. Then a nonzero scenario result (0 falls
// through), then the built-in answers.
std::optional<SimAnswer> CDeviceEngine::HandleCommand(const SimRequest& request) {
    CommandHandler handler;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = commandHandlers_.find(request.code);
        if (it != commandHandlers_.end()) {
            handler = it->second;
        }
    }
    if (handler) {
        return handler(request);
    }
    if (scenario_.addressed && !KnowsAddress(request.address)) {
        return SimAnswer{kNoDeviceOnInterface, {}};
    }
    auto result = scenario_.results.find(request.code);
    if (result != scenario_.results.end() && result->second != 0) {
        return SimAnswer{result->second, {}};
    }
    SimAnswer answer;
    // Nine data bytes: the 4-byte device ID, the model byte and four version bytes. A known
    // child's model and version replace the transmitter's, but the device ID stays the
    // transmitter's.
    if (request.code == kTypeQuery) {
        int model = scenario_.model;
        std::array<uint8_t, 4> version = scenario_.version;
        auto child = scenario_.children.find(request.address);
        if (scenario_.addressed && child != scenario_.children.end()) {
            model = child->second.model;
            version = child->second.version;
        }
        PutU32(answer.data, static_cast<uint32_t>(scenario_.deviceId));
        answer.data.push_back(static_cast<uint8_t>(model));
        answer.data.insert(answer.data.end(), version.begin(), version.end());
    } else if (request.code % 2 == 1) {
        if (IsOwnPasswordWrite(request) && !TakePassword(request)) {
            return SimAnswer{kBadDataFormat, {}};
        }
        SetBlock(request.address, request.code + 1, request.data);
    } else if (auto block = GetBlock(request.address, request.code)) {
        answer.data = std::move(*block);
    }
    return answer;
}

// Builds the bytes after the kind byte. Authentication answers the single result byte 0. Kind 9
// answers address (when present), code, result and data, or nothing when the handler declined.
// Other kinds go to a kind handler, and unknown ones get result 1.
std::optional<std::vector<uint8_t>> CDeviceEngine::AnswerBody(const SimRequest& request) {
    if (request.kind == kAuthenticationKind) {
        return std::vector<uint8_t>{0};
    }
    if (request.kind == kCommandKind) {
        std::optional<SimAnswer> answer = HandleCommand(request);
        if (!answer) {
            return std::nullopt;
        }
        std::vector<uint8_t> body;
        if (request.address >= 0) {
            body.push_back(static_cast<uint8_t>(request.address));
        }
        body.push_back(static_cast<uint8_t>(request.code));
        body.push_back(static_cast<uint8_t>(answer->result));
        body.insert(body.end(), answer->data.begin(), answer->data.end());
        return body;
    }
    KindHandler handler;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = kindHandlers_.find(request.kind);
        if (it != kindHandlers_.end()) {
            handler = it->second;
        }
    }
    if (handler) {
        return handler(request);
    }
    return std::vector<uint8_t>{1};  // unknown packet kind: result 1
}

// Each refusal goes through reject, which counts it and returns an empty reply, so nothing is
// sent. The header holds the device ID (4 bytes), the session word (4) and a CRC16 over those 8
// started from 0; at least five payload bytes must follow it.
PacketReply CDeviceEngine::HandlePacket(const uint8_t* bytes, size_t length) {
    PacketReply reply;
    auto reject = [&] {
        std::lock_guard<std::mutex> lock(lock_);
        ++rejected_;
        return reply;
    };
    if (bytes == nullptr || length < kPacketHeader + 5) {
        return reject();
    }
    SimRequest request;
    request.deviceId = ReadU32(bytes);
    request.sessionWord = ReadU32(bytes + 4);
    if (Crc16(bytes, 8, 0) != ReadU16(bytes + 8) ||
        request.deviceId != static_cast<uint32_t>(scenario_.deviceId)) {
        return reject();
    }
    // An authentication packet opens with the password key; a packet of the session with the
    // session key. The scrambler's key reaches only the first bytes, so an authentication opens
    // with one session key in about 65536 as well: it is tried as one first.
    const uint8_t* payload = bytes + kPacketHeader;
    const size_t payloadLength = length - kPacketHeader;
    std::vector<uint8_t> plain;
    std::optional<uint32_t> sessionKey;
    uint32_t passwordKey = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        sessionKey = sessionKey_;
        passwordKey = passwordKey_;
    }
    // The password key counts only when the payload decodes as kind 2. The header copy is restored
    // before the session-key try because the failed DecodeRequest may already have set random
    // word, kind, address or code.
    const SimRequest header = request;
    bool opened = OpenPayload(payload, payloadLength, passwordKey, plain) &&
                  DecodeRequest(plain, request) && request.kind == kAuthenticationKind;
    if (!opened) {
        request = header;
        opened = sessionKey && OpenPayload(payload, payloadLength, *sessionKey, plain) &&
                 DecodeRequest(plain, request);
    }
    if (!opened) {
        return reject();
    }
    // The first four data bytes become the session key, and this answer is already sealed with the
    // new key. It is stored before faults are looked at, so even a silent authentication opens the
    // session.
    uint32_t answerKey = sessionKey.value_or(0);
    if (request.kind == kAuthenticationKind) {
        if (request.data.size() < 4) {
            return reject();
        }
        answerKey = ReadU32(request.data.data());
        std::lock_guard<std::mutex> lock(lock_);
        sessionKey_ = answerKey;
    }
    {
        // Logged before any fault is taken, so GetRequests also lists requests that go unanswered.
        std::lock_guard<std::mutex> lock(lock_);
        requests_.push_back(request);
    }

    // With no rule, kind stays kSilent, but each later use also tests fault. A silent rule, or a
    // handler returning nothing, ends in an empty reply that carries no fault.
    std::optional<FaultRule> fault = TakeFault(request);
    Fault kind = fault ? fault->fault : Fault::kSilent;
    if (fault && kind == Fault::kSilent) {
        return reply;
    }
    std::optional<std::vector<uint8_t>> body = AnswerBody(request);
    if (!body) {
        return reply;
    }
    // Bytes are bumped with wrap-around, so 255 becomes 0. kWrongAddress needs an address in the
    // body; kWrongCode touches only kind-9 bodies, finding the code at index 1 after an address,
    // else at 0.
    if (fault && !body->empty()) {
        size_t codeIndex = request.address >= 0 ? 1 : 0;
        if (kind == Fault::kWrongAddress && request.address >= 0) {
            (*body)[0] = static_cast<uint8_t>((*body)[0] + 1);
        } else if (kind == Fault::kWrongCode && request.kind == kCommandKind &&
                   body->size() > codeIndex) {
            (*body)[codeIndex] = static_cast<uint8_t>((*body)[codeIndex] + 1);
        }
    }
    std::vector<uint8_t> answer;
    PutU16(answer, request.randomWord);
    answer.push_back(
        static_cast<uint8_t>(fault && kind == Fault::kWrongKind ? fault->value : request.kind));
    answer.insert(answer.end(), body->begin(), body->end());
    if (fault && kind == Fault::kShortAnswer) {
        // The payload is cut to `value` bytes in all, a right CRC at its end when it fits.
        size_t total = static_cast<size_t>(std::max(fault->value, 0));
        answer.resize(total >= 2 ? std::min(answer.size(), total - 2) : 0);
        if (total >= 2) {
            SealPayload(answer, answerKey);
        }
        answer.resize(total, 0);
    } else {
        SealPayload(answer, answerKey, fault && kind == Fault::kBadPayloadCrc);
    }

    // The session word is echoed. The header CRC is computed over whatever ID went in, and
    // kBadHeaderCrc flips its low byte.
    uint32_t answerId = fault && kind == Fault::kOtherDeviceId
                            ? static_cast<uint32_t>(fault->value)
                            : static_cast<uint32_t>(scenario_.deviceId);
    PutU32(reply.packet, answerId);
    PutU32(reply.packet, request.sessionWord);
    uint16_t headerCrc = Crc16(reply.packet.data(), 8, 0);
    PutU16(reply.packet, fault && kind == Fault::kBadHeaderCrc
                             ? static_cast<uint16_t>(headerCrc ^ 0x00FF)
                             : headerCrc);
    reply.packet.insert(reply.packet.end(), answer.begin(), answer.end());
    // Transport faults such as late, split, garbage, echo or drop are not played here; the rule
    // goes to the front end.
    reply.fault = fault;
    return reply;
}

// Transparent path: no header, CRC, scrambling or keys. The body follows a zero random word and
// the kind, so DecodeRequest reads it exactly like a payload. A null body counts as empty whatever
// length says.
std::optional<std::vector<uint8_t>> CDeviceEngine::HandleTransparent(int deviceId, int kind,
                                                                     const uint8_t* body,
                                                                     size_t length) {
    SimRequest request;
    request.deviceId = static_cast<uint32_t>(deviceId);
    request.plain = true;
    // Decoded as a payload whose random word is 0.
    std::vector<uint8_t> plain(3 + (body != nullptr ? length : 0));
    plain[2] = static_cast<uint8_t>(kind);
    if (body != nullptr && length > 0) {
        std::copy(body, body + length, plain.begin() + 3);
    }
    // A wrong device ID or an undecodable body counts as rejected.
    if (deviceId != scenario_.deviceId || !DecodeRequest(plain, request)) {
        std::lock_guard<std::mutex> lock(lock_);
        ++rejected_;
        return std::nullopt;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        requests_.push_back(request);
    }
    // Only kSilent changes the outcome; any other matching rule is still used up by TakeFault, but
    // the body is returned unchanged.
    std::optional<FaultRule> fault = TakeFault(request);
    if (fault && fault->fault == Fault::kSilent) {
        return std::nullopt;
    }
    return AnswerBody(request);
}

// Linear search by scenario device ID. With no match the first engine is returned, and it refuses
// the request through its own device-ID check.
CDeviceEngine& EngineOfDevice(const std::vector<std::shared_ptr<CDeviceEngine>>& engines,
                              int32_t deviceId) {
    for (const auto& engine : engines) {
        if (engine->GetScenario().deviceId == deviceId) {
            return *engine;
        }
    }
    return *engines.front();
}

}  // namespace devsim
