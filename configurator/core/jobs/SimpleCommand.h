#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CConnector;

// Runs one command to address 0 in the open session: posts "Команда: <name>", sends the request
// data with the time-out, and on a result byte of 0 copies the answer data (at most the buffer)
// and posts " - OK". A failed transfer or a nonzero result byte posts its failure line and gives
// false.
bool RunSimpleCommand(CConnector& connector, int timeoutMs, int code,
                      std::span<const uint8_t> request, std::span<uint8_t> answer,
                      size_t& answerLength);
