/*
 * Each byte is XORed with eight bits clocked out of a 16-bit shift register started at `seed`, the
 * first bit landing in the byte's lowest bit.
 */
#include "protocol/Whitening.h"

#include "protocol/ProtocolConstants.h"

void ApplyWhitening(std::span<uint8_t> bytes, uint16_t seed) {
    unsigned r = seed;
    for (uint8_t& byte : bytes) {
        unsigned keystream = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            keystream |= (r & 1u) << bit;
            unsigned feedback =
                (r ^ (r >> kWhiteningTapA) ^ (r >> kWhiteningTapB) ^ (r >> kWhiteningTapC)) & 1u;
            // Feedback enters at bit 15 as the register shifts right, so `r` never grows past 16
            // bits.
            r = (r >> 1) | (feedback << 15);
        }
        byte = static_cast<uint8_t>(byte ^ keystream);
    }
}
