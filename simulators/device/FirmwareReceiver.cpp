/*
 * Answers kind-10 firmware packets as the device would. State::Answer, under one mutex, parses a
 * header (flag 0) or a body block (flag 1 and a 16-bit index), checks the script's busy counts and
 * one-shot result codes before taking any data, logs the packet as a ReceivedFirmwareBlock and
 * puts the result byte in front of the answer. Install gives the engine handler its own shared_ptr
 * to the state, so the state lives as long as that handler. The getters return copies taken under
 * the same mutex.
 */
#include "FirmwareReceiver.h"

#include <algorithm>

#include "SimWire.h"

namespace devsim {

namespace {

constexpr int kFirmwareKind = 10;
constexpr uint8_t kHeaderFlag = 0;
constexpr uint8_t kBodyFlag = 1;
constexpr int kBaseMismatch = 2;
constexpr int kBusy = 6;
constexpr int kUnexpectedPacket = 7;

}  // namespace

struct CFirmwareReceiver::State {
    std::mutex lock;
    FirmwareScript script;
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
    // 0 until known: set from the preferred size when a header is accepted, or else from the first
    // stored body block.
    size_t blockSize = 0;
    int headers = 0;
    std::vector<ReceivedFirmwareBlock> blocks;

    // Takes one result from a per-block count; true while some are left.
    static bool Take(std::map<int, int>& counts, int index) {
        // A missing index or a used-up count gives false; busy {3: 2} answers block 3 busy twice
        // and takes it on the third try.
        auto it = counts.find(index);
        if (it == counts.end() || it->second <= 0) {
            return false;
        }
        --it->second;
        return true;
    }

    std::vector<uint8_t> Answer(const std::vector<uint8_t>& data) {
        std::lock_guard<std::mutex> guard(lock);
        ReceivedFirmwareBlock block;
        std::vector<uint8_t> answer;
        // A body packet needs the flag and two index bytes. Malformed packets get the single byte
        // 7 and are neither logged nor counted.
        if (data.empty() || (data[0] == kBodyFlag && data.size() < 3) ||
            (data[0] != kHeaderFlag && data[0] != kBodyFlag)) {
            return {static_cast<uint8_t>(kUnexpectedPacket)};
        }
        if (data[0] == kHeaderFlag) {
            block.header = true;
            block.index = -1;
            block.size = data.size() - 1;
            ++headers;
            header.assign(data.begin() + 1, data.end());
            // The busy check comes before the base check. The header bytes and the count are kept
            // even when the answer is busy.
            if (Take(script.busy, -1)) {
                block.result = kBusy;
            } else if (script.checkSettingsBase && header.size() > 5 && header[5] != 0) {
                block.result = kBaseMismatch;
            } else {
                // The four resume bytes appear only when either value is set; otherwise the answer
                // is the result byte alone.
                if (script.resumeIndex > 0 || script.preferredBlockSize > 0) {
                    PutU16(answer, static_cast<uint16_t>(script.resumeIndex));
                    PutU16(answer, static_cast<uint16_t>(script.preferredBlockSize));
                }
                blockSize = static_cast<size_t>(script.preferredBlockSize);
                // Each accepted header resets the block size and replaces the body with the
                // earlier transfer, so blocks taken since the last header are dropped.
                body = script.earlierBody;
            }
        } else {
            block.index = ReadU16(data.data() + 1);
            block.size = data.size() - 3;
            if (Take(script.busy, block.index)) {
                block.result = kBusy;
            } else if (auto it = script.results.find(block.index); it != script.results.end()) {
                block.result = it->second;
                script.results.erase(it);
            } else {
                if (blockSize == 0) {
                    blockSize = block.size;
                }
                // With a 256-byte first block, block 3 lands at offset 768.
                const size_t offset = static_cast<size_t>(block.index) * blockSize;
                // The body grows to cover each block and never shrinks; a block beyond the end
                // leaves zero-filled gaps.
                body.resize(std::max(body.size(), offset + block.size));
                std::copy(data.begin() + 3, data.end(), body.begin() + static_cast<long>(offset));
            }
        }
        blocks.push_back(block);
        // Stored blocks keep the default result 0; the result byte always comes before any resume
        // fields.
        answer.insert(answer.begin(), static_cast<uint8_t>(block.result));
        return answer;
    }
};

CFirmwareReceiver::CFirmwareReceiver(FirmwareScript script) : state_(std::make_shared<State>()) {
    state_->script = std::move(script);
}

void CFirmwareReceiver::Install(CDeviceEngine& engine) {
    std::shared_ptr<State> state = state_;
    engine.SetKindHandler(kFirmwareKind, [state](const SimRequest& request) {
        return std::optional<std::vector<uint8_t>>(state->Answer(request.data));
    });
}

std::vector<uint8_t> CFirmwareReceiver::GetHeader() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->header;
}

std::vector<uint8_t> CFirmwareReceiver::GetBody() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->body;
}

std::vector<ReceivedFirmwareBlock> CFirmwareReceiver::GetBlocks() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->blocks;
}

int CFirmwareReceiver::GetHeaderCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->headers;
}

}  // namespace devsim
