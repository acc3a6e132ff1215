#pragma once

#include <cstdint>

// The times and counts a channel waits with. The defaults are the protocol's own; tests set
// short ones.
struct ChannelTimings {
    int tries = 5;                      // sends of one request before "no answer"
    uint32_t modemAnswerMs = 1000;      // answer to the modem set-up, init and presence commands
    uint32_t connectMs = 5000;          // TCP connect
    uint32_t sendMs = 1000;             // TCP send
    uint32_t firmwareAnswerMs = 3000;   // answer to a kind-10 firmware block
    uint32_t softAnswerMs = 1000;       // a boot loader's answer to an XMODEM block
    uint32_t softFinalAnswerMs = 3000;  // its final answer after the end of the transfer
};
