#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "DeviceEngine.h"

namespace devsim {

// How the device takes firmware blocks of kind 10.
struct FirmwareScript {
    // Answer 2 (settings base mismatch) to the header while its byte 5 is set.
    bool checkSettingsBase = false;
    // Busy answers (6) before a block is taken, by body block index (-1: the header).
    std::map<int, int> busy;
    // Other result codes answered once in place of taking a block, by body block index.
    std::map<int, int> results;
    // Carried in the answer to the header (0: none): the body block to go on with, because the
    // device holds the blocks before it from an earlier transfer, and its preferred block size.
    int resumeIndex = 0;
    int preferredBlockSize = 0;
    // What the device holds of the body already (the earlier transfer a resume goes on with).
    std::vector<uint8_t> earlierBody;
};

// One firmware block as the device received it.
struct ReceivedFirmwareBlock {
    bool header = false;
    int index = 0;  // body block index
    size_t size = 0;
    int result = 0;  // what the device answered
};

// The device's side of a firmware upload in kind-10 packets (through any front end, or the
// station server's transparent path): answers each block as scripted and puts the body together
// at index times block size. The block size is the preferred one, or else the size of the first
// body block. Thread-safe.
class CFirmwareReceiver {
public:
    explicit CFirmwareReceiver(FirmwareScript script = {});

    // Makes the engine answer kind-10 packets through this receiver.
    void Install(CDeviceEngine& engine);

    std::vector<uint8_t> GetHeader() const;  // whitening removed, as it came
    std::vector<uint8_t> GetBody() const;
    std::vector<ReceivedFirmwareBlock> GetBlocks() const;
    int GetHeaderCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace devsim
