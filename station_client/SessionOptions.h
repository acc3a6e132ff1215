#pragma once

#include <cstdint>
#include <string>

#include "ServerFrameCodec.h"

namespace rvc {

// What a session takes from its surroundings: the folders of its files, every time constant and
// the largest packet it takes. The defaults are those of the product; tests shorten the times,
// lower the bound and use their own folders.
struct CSessionOptions {
    std::string settingsFolder;  // folder of rv_serverclientlib.ini; empty: the executable's
    std::string logFolder;       // folder of RV_ServerClientLib.log; empty: the default log folder
    uint32_t requestTimeoutMs = 60000;    // wait for the answer of one request
    uint32_t keepAliveTimeoutMs = 10000;  // wait for the answer of a keep-alive
    uint32_t idleWaitMs = 60000;          // quiet time after which the worker sends a keep-alive
    uint32_t connectTimeoutMs = 10000;    // TCP connect to one address of the server
    uint32_t sendTimeoutMs = 10000;       // one frame handed to the socket
    size_t largestPacket = CServerFrameCodec::kLargestPacket;  // most a server packet declares
};

}  // namespace rvc
