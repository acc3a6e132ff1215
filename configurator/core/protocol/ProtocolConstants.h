#pragma once

#include <cstdint>

// Constants of the device protocol and of the firmware file format. The program, the simulators
// and the tests take them from here; nothing else defines them.

// Packet scrambler: a 32-bit state starts as the key. For each byte the keystream byte is the low
// byte of (state >> kScramblerShiftA) ^ (state >> kScramblerShiftB); output = input ^ keystream;
// the cipher byte c then enters the state as state = (state << 8) | c, except that a cipher byte
// 0x00 enters as kScramblerZeroSubstitute and 0xFF as kScramblerFfSubstitute.
inline constexpr unsigned kScramblerShiftA = 7;
inline constexpr unsigned kScramblerShiftB = 19;
inline constexpr uint8_t kScramblerZeroSubstitute = 0x5A;
inline constexpr uint8_t kScramblerFfSubstitute = 0xA5;

// Key with which the data of every stream frame is scrambled.
inline constexpr uint32_t kStreamFrameKey = 0x3C5A7E91;

// Firmware whitening: a 16-bit register r. Per data byte eight steps, each taking bit 0 of r as
// the next keystream bit (the first step gives bit 0 of the keystream byte), then
// fb = (r ^ (r >> kWhiteningTapA) ^ (r >> kWhiteningTapB) ^ (r >> kWhiteningTapC)) & 1 and
// r = (r >> 1) | (fb << 15). The 128-byte header of a firmware file is whitened from
// kFirmwareHeaderSeed.
inline constexpr unsigned kWhiteningTapA = 2;
inline constexpr unsigned kWhiteningTapB = 3;
inline constexpr unsigned kWhiteningTapC = 5;
inline constexpr uint16_t kFirmwareHeaderSeed = 0xACE1;

// The session key drawn at every authentication is a full 32-bit value from the system's random
// source; devices take the 32-bit field as it is.
inline constexpr unsigned kSessionKeyBits = 32;
