#pragma once

// Parameter ids of the control panels.
namespace panel::pkp {

inline constexpr int kEventDelay = 257;       // seconds before an event is formed
inline constexpr int kFirstLoopNumber = 258;  // first loop number, counted from 0
inline constexpr int kFirstLoop = 259;        // loop i is kFirstLoop + i
inline constexpr int kMainsCheck = 513;
inline constexpr int kBatteryCheck = 514;  // on the two-check models: the battery voltage
inline constexpr int kBatteryVoltageCheck = 515;
inline constexpr int kTamperControl = 769;
inline constexpr int kDelayedAlarm = 770;
inline constexpr int kRelayTactic = 771;
inline constexpr int kRelayInversion = 772;
inline constexpr int kFirstOutput = 1025;  // output k is kFirstOutput + k
inline constexpr int kSystemPower = 1281;
inline constexpr int kFirstChannel = 1282;  // measuring channel j is kFirstChannel + j

// Pieces of a loop value: type, attribute, and two pieces that only the pages keep.
inline constexpr int kLoopPieces = 4;
// Pieces of an output value: line check, strategy, duration and, where the outputs page has the
// "Инверсия" column, the inversion.
inline constexpr int kOutputPieces = 3;
inline constexpr int kOutputPiecesWithInversion = 4;
// Pieces of a measuring-channel value: mode, power, events, K, B, upper and lower threshold.
inline constexpr int kChannelPieces = 7;

// Strategy code of an output switched remotely from the monitoring station.
inline constexpr int kRemoteControlStrategy = 3;

}  // namespace panel::pkp
