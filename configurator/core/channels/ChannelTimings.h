#pragma once

#include <cstdint>

// The times and counts a channel waits with. The defaults are the protocol's own; tests set
// short ones.
struct ChannelTimings {
    int tries = 5;                  // sends of one request before "no answer"
    uint32_t modemAnswerMs = 1000;  // answer to the modem set-up, init and presence commands
    uint32_t connectMs = 5000;      // TCP connect
    uint32_t sendMs = 1000;         // TCP send
};
