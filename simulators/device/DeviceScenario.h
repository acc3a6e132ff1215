#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devsim {

// A device that answers through the transmitter (a panel, partition or module).
struct ChildDevice {
    int model = 0;
    std::array<uint8_t, 4> version{};  // major, minor, letter, base
};

// How the station server simulator knows the transmitter (its device and object records).
enum class StationState {
    kUnknown,  // no record: the server does not know it
    kKnown,    // a device record and an object at rest
    kAlarm,    // its object in alarm, its timers set
};

// What the simulated transmitter is and knows. From code or from an ini file:
//
//   [Device]
//   DeviceID=1234
//   Password=85207
//   Address=0
//   Model=5
//   Version=1.2.A.3        ; major.minor.letter.base
//   Addressed=1            ; kind-9 requests carry an address byte
//   [Children]
//   2=7,1.0.B.1            ; address=model,version
//   [Blocks]
//   0.16=0A0B0C            ; address.read code=hex bytes answered to that read
//   0.18=AA 3C00 01        ; the bytes in groups, blanks between them
//   [Results]
//   59=7                   ; command code=result byte answered instead of the normal answer
//   [Station]
//   State=known            ; unknown (the default), known or alarm
struct DeviceScenario {
    int32_t deviceId = 1234;
    // The connection password the device starts with: UTF-8; the device forms its key from
    // windows-1251. A password write that the device accepts replaces it.
    std::string password = "85207";
    int address = 0;
    int model = 5;
    std::array<uint8_t, 4> version{1, 2, 'A', 3};
    bool addressed = true;
    std::map<int, ChildDevice> children;
    std::map<std::pair<int, int>, std::vector<uint8_t>> blocks;  // (address, read code)
    std::map<int, int> results;                                  // code -> result byte
    StationState station = StationState::kUnknown;
};

// Reads a scenario from ini text (missing keys keep the defaults). False with a reason for a
// value that cannot be read.
bool ParseScenario(std::string_view iniText, DeviceScenario& scenario, std::string& error);
bool LoadScenarioFile(const std::string& path, DeviceScenario& scenario, std::string& error);

// The key of the authentication packet: the password in windows-1251, padded with blanks or cut
// to 8 bytes, read as two little-endian words, XORed with each other and with the device ID.
uint32_t DerivePasswordKey(const std::string& password, uint32_t deviceId);
// The same key from the password's windows-1251 bytes as a password block carries them.
uint32_t PasswordKeyOfBytes(std::string_view cp1251Password, uint32_t deviceId);

}  // namespace devsim
