#pragma once

#include <cstdint>
#include <span>

// The whitening of firmware files (the register and its taps are in ProtocolConstants.h): XORs
// the keystream that starts from `seed` into the bytes. The register carries over from byte to
// byte, so whitening the same bytes again from the same seed restores them.
void ApplyWhitening(std::span<uint8_t> bytes, uint16_t seed);
