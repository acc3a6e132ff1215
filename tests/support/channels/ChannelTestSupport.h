#pragma once

#include <string>
#include <vector>

#include "protocol/Connector.h"

// The connector's messages as "kind|code|text" lines, oldest first; the queue is emptied.
inline std::vector<std::string> TakeLines(CConnector& connector) {
    std::vector<std::string> lines;
    while (auto message = connector.PopMessage()) {
        lines.push_back(std::to_string(message->kind) + "|" + std::to_string(message->code) + "|" +
                        message->text);
    }
    return lines;
}

// A random source that hands out the given values in turn (then zeros).
inline CConnector::RandomSource FixedRandom(std::vector<uint32_t> values) {
    auto next = std::make_shared<size_t>(0);
    return [values, next]() { return *next < values.size() ? values[(*next)++] : 0u; };
}
