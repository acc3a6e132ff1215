/*
 * Validates, builds and reads back 16-digit key texts. CheckKeyText checks the 1-Wire CRC of a
 * typed key. Keypad passwords become family-01 keys and come back from their middle digits.
 * EncodeTypedPassword keeps a password only when that round trip returns it unchanged.
 */
#include "panel/codecs/KeyText.h"

#include <array>

#include "base/TextHelpers.h"

namespace panel {

namespace {

constexpr size_t kKeyDigits = 16;
constexpr size_t kKeyBytes = 8;
constexpr size_t kPasswordDigits = 12;
constexpr std::string_view kPasswordFamily = "01";

}  // namespace

// The CRC runs bit by bit, lowest bit first: the single byte 01 takes it through 8C, 46, 23, 9D,
// C2, 61, BC and 5E, so Crc8({0x01}) is 0x5E, and no bytes give 0.
uint8_t Crc8(std::span<const uint8_t> bytes) {
    uint8_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix) {
                crc ^= 0x8C;
            }
            byte >>= 1;
        }
    }
    return crc;
}

bool CheckKeyText(std::string_view key) {
    std::array<uint8_t, kKeyBytes> text{};
    if (key.size() != kKeyDigits || !HexToBytes(key, text.data(), text.size())) {
        return false;
    }
    // byte 0 of the key is the last pair of the text (the family code), byte 7 the first (CRC)
    std::array<uint8_t, kKeyBytes> bytes{};
    for (size_t i = 0; i < kKeyBytes; ++i) {
        bytes[i] = text[kKeyBytes - 1 - i];
    }
    return Crc8(std::span(bytes).first(kKeyBytes - 1)) == bytes[kKeyBytes - 1];
}

std::string EncodePasswordAsKey(std::string_view password) {
    if (password.empty() || password.size() > kPasswordDigits) {
        return {};
    }
    std::string digits(kPasswordDigits - password.size(), '0');
    digits += password;
    digits += kPasswordFamily;
    std::array<uint8_t, kKeyBytes - 1> bytes{};
    if (!HexToBytes(digits, bytes.data(), bytes.size())) {
        return {};
    }
    // Password 1234 gives the digits 00000000123401 and the bytes 00 00 00 00 12 34 01; reversed
    // to 01 34 12 00 00 00 00, family first, they are in the order CheckKeyText checks. The key is
    // the CRC's two digits ahead of the 14 digits.
    std::array<uint8_t, kKeyBytes - 1> reversed{};
    for (size_t i = 0; i < reversed.size(); ++i) {
        reversed[i] = bytes[bytes.size() - 1 - i];
    }
    uint8_t crc = Crc8(reversed);
    std::string key;
    BytesToHex(&crc, 1, key);
    std::string rest;
    BytesToHex(bytes.data(), bytes.size(), rest);
    return key + rest;
}

std::string DecodeKeyToPassword(std::string_view key) {
    if (key.size() != kKeyDigits) {
        return {};
    }
    std::string_view middle = key.substr(2, kPasswordDigits);
    size_t first = middle.find_first_not_of('0');
    return first == std::string_view::npos ? std::string() : std::string(middle.substr(first));
}

bool EncodeTypedPassword(std::string_view password, std::string& key) {
    std::string encoded = EncodePasswordAsKey(password);
    // 0123 encodes with the middle digits 000000000123, which decode to 123, so it is refused; an
    // empty password encodes and decodes to empty and passes.
    if (DecodeKeyToPassword(encoded) != password) {
        return false;
    }
    key = std::move(encoded);
    return true;
}

}  // namespace panel
