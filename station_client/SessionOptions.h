#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ServerFrameCodec.h"

namespace rvc {

// The most server events a session keeps for its reader: seconds of events even from the
// busiest station, as a reader takes thousands a second. An event takes a few hundred bytes, but
// the server may attach data to one: their bytes are bounded too, to what the largest packet the
// library reads may hold. A full queue is dropped with a log line, and the host is told to read
// every state again.
inline constexpr size_t kMaxQueuedEvents = 10000;
inline constexpr size_t kMaxQueuedEventBytes = CServerFrameCodec::kLargestPacket;
// The most pushes received and not yet handled by the worker, which handles thousands a second
// unless the host holds it in a callback, and their bytes, bounded as those of the events. At the
// bound the receive thread waits for the worker to make room, so that the server sends no faster
// than the worker handles; when the worker makes none in time (pushRoomWaitMs), the pushes are
// dropped with a log line, and the session logs in again to load its caches afresh.
inline constexpr size_t kMaxQueuedPushes = 10000;
inline constexpr size_t kMaxQueuedPushBytes = CServerFrameCodec::kLargestPacket;

// What a session takes from its surroundings: the folders of its files, every time constant, the
// largest packet it takes and the bounds of its queues. The defaults are those of the product;
// tests shorten the times, lower the bounds and use their own folders.
struct CSessionOptions {
    std::string settingsFolder;  // folder of rv_serverclientlib.ini; empty: the executable's
    std::string logFolder;       // folder of RV_ServerClientLib.log; empty: the default log folder
    uint32_t requestTimeoutMs = 60000;    // wait for the answer of one request
    uint32_t keepAliveTimeoutMs = 10000;  // wait for the answer of a keep-alive
    uint32_t idleWaitMs = 60000;          // quiet time after which the worker sends a keep-alive
    uint32_t connectTimeoutMs = 10000;    // TCP connect to one address of the server
    uint32_t sendTimeoutMs = 10000;       // one frame handed to the socket
    size_t largestPacket = CServerFrameCodec::kLargestPacket;  // most a server packet declares
    uint32_t pushRoomWaitMs = 1000;                            // for room in a full push queue
    size_t maxQueuedEvents = kMaxQueuedEvents;
    size_t maxQueuedEventBytes = kMaxQueuedEventBytes;  // Info and Data with each record
    size_t maxQueuedPushes = kMaxQueuedPushes;
    size_t maxQueuedPushBytes = kMaxQueuedPushBytes;  // bodies
};

}  // namespace rvc
