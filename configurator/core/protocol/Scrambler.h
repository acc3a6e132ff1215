#pragma once

#include <cstdint>

// The keyed byte scrambler of the device protocol (the rule is in ProtocolConstants.h). Both work
// in place on `length` bytes; UnscrambleBytes inverts ScrambleBytes for the same key.
void ScrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key);
void UnscrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key);
