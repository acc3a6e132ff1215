/*
 * Reads a DeviceScenario from ini text through CConfig and forms the password key used by
 * authentication. Each key is optional and overwrites only the field it names. Children, Blocks
 * and Results entries add to or replace entries already in the scenario's maps. Parsing stops at
 * the first unreadable value, setting error to "bad value: " plus the key, and fields read before
 * it stay changed.
 */
#include "DeviceScenario.h"

#include <charconv>

#include "base/Config.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"

namespace devsim {

namespace {

// Trims blanks around the text before handing it to ParseInt.
bool ParseNumber(std::string_view text, int& value) {
    std::string trimmed(text);
    TrimString(trimmed);
    return ParseInt(trimmed, value);
}

// "1.2.A.3": two numbers, a letter, a number.
bool ParseVersion(std::string_view text, std::array<uint8_t, 4>& version) {
    // Example: "1.2.A.3" gives {1, 2, 'A', 3}. The third part must be exactly one character and is
    // stored as its byte; the numbers are narrowed to one byte each.
    std::vector<std::string> parts = SplitText(text, ".");
    if (parts.size() != 4 || parts[2].size() != 1) {
        return false;
    }
    int major = 0;
    int minor = 0;
    int base = 0;
    if (!ParseNumber(parts[0], major) || !ParseNumber(parts[1], minor) ||
        !ParseNumber(parts[3], base)) {
        return false;
    }
    version = {static_cast<uint8_t>(major), static_cast<uint8_t>(minor),
               static_cast<uint8_t>(parts[2][0]), static_cast<uint8_t>(base)};
    return true;
}

// Hexadecimal bytes, in groups of whole bytes separated by blanks ("AA 3C00 0A4062C3").
bool ParseHex(std::string_view text, std::vector<uint8_t>& bytes) {
    // Each blank-separated group is trimmed, must have an even number of digits, and is decoded
    // into the bytes just added for it: "AA 3C00" gives AA, 3C, 00. Once a group fails, valid
    // stays false, though later groups are still visited.
    bytes.clear();
    bool valid = true;
    ForEachPiece(text, " ", [&](std::string_view group) {
        const std::string_view digits = TrimView(group);
        const size_t offset = bytes.size();
        bytes.resize(offset + digits.size() / 2);
        valid = valid && digits.size() % 2 == 0 &&
                HexToBytes(digits, bytes.data() + offset, bytes.size() - offset);
    });
    return valid;
}

}  // namespace

bool ParseScenario(std::string_view iniText, DeviceScenario& scenario, std::string& error) {
    CConfig config;
    config.ParseText(iniText);
    auto fail = [&](const std::string& what) {
        error = "bad value: " + what;
        return false;
    };
    std::string value;
    if (config.GetValue("Device", "DeviceID", value) && !ParseNumber(value, scenario.deviceId)) {
        return fail("DeviceID");
    }
    if (config.GetValue("Device", "Password", value)) {
        scenario.password = value;
    }
    if (config.GetValue("Device", "Address", value) && !ParseNumber(value, scenario.address)) {
        return fail("Address");
    }
    if (config.GetValue("Device", "Model", value) && !ParseNumber(value, scenario.model)) {
        return fail("Model");
    }
    if (config.GetValue("Device", "Version", value) && !ParseVersion(value, scenario.version)) {
        return fail("Version");
    }
    // Any nonzero number turns addresses on; 0 turns them off.
    int addressed = 1;
    if (config.GetValue("Device", "Addressed", value)) {
        if (!ParseNumber(value, addressed)) {
            return fail("Addressed");
        }
        scenario.addressed = addressed != 0;
    }
    std::string key;
    // GetEntryAt walks a section's entries by index until it returns 0. A child's value is
    // "model,version": 2=7,1.0.B.1 adds address 2 with model 7 and version {1, 0, 'B', 1}.
    for (int i = 0; config.GetEntryAt("Children", i, key, value) != 0; ++i) {
        int address = 0;
        std::string model;
        std::string version;
        ChildDevice child;
        if (!ParseNumber(key, address) || !GetField(value, ',', 0, model, false) ||
            !ParseNumber(model, child.model) || !GetField(value, ',', 1, version, false) ||
            !ParseVersion(version, child.version)) {
            return fail("Children " + key);
        }
        scenario.children[address] = child;
    }
    for (int i = 0; config.GetEntryAt("Blocks", i, key, value) != 0; ++i) {
        std::string address;
        std::string code;
        int a = 0;
        int c = 0;
        std::vector<uint8_t> bytes;
        // A block key is "address.read code", so 0.16 is stored under (0, 16).
        if (!GetField(key, '.', 0, address, false) || !GetField(key, '.', 1, code, false) ||
            !ParseNumber(address, a) || !ParseNumber(code, c) || !ParseHex(value, bytes)) {
            return fail("Blocks " + key);
        }
        scenario.blocks[{a, c}] = std::move(bytes);
    }
    for (int i = 0; config.GetEntryAt("Results", i, key, value) != 0; ++i) {
        int code = 0;
        int result = 0;
        if (!ParseNumber(key, code) || !ParseNumber(value, result)) {
            return fail("Results " + key);
        }
        scenario.results[code] = result;
    }
    if (config.GetValue("Station", "State", value)) {
        // std::less<> allows lookup by the trimmed string_view without building a string; the
        // match is exact, so case matters.
        static const std::map<std::string, StationState, std::less<>> kStates = {
            {"unknown", StationState::kUnknown},
            {"known", StationState::kKnown},
            {"alarm", StationState::kAlarm}};
        auto state = kStates.find(TrimView(value));
        if (state == kStates.end()) {
            return fail("Station State");
        }
        scenario.station = state->second;
    }
    return true;
}

bool LoadScenarioFile(const std::string& path, DeviceScenario& scenario, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    return ParseScenario(text, scenario, error);
}

// The UTF-8 password is turned into windows-1251 first, so both paths key the same bytes.
uint32_t DerivePasswordKey(const std::string& password, uint32_t deviceId) {
    return PasswordKeyOfBytes(Utf8ToCp1251(password), deviceId);
}

// Bytes past the eighth are ignored. Example: "AB" becomes 41 42 and six blanks, so word 0 is
// 0x20204241 and word 1 is 0x20202020. Their XOR is 0x00006261, and with device ID 1 the key is
// 0x00006260.
uint32_t PasswordKeyOfBytes(std::string_view cp1251Password, uint32_t deviceId) {
    std::string bytes(cp1251Password.substr(0, 8));
    bytes.resize(8, ' ');
    uint32_t words[2] = {0, 0};
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < 4; ++i) {
            words[w] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * w + i])) << (8 * i);
        }
    }
    return words[0] ^ words[1] ^ deviceId;
}

}  // namespace devsim
