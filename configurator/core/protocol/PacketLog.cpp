/*
 * Decides which packets carry secrets and turns packet bytes into hex text for logs, cutting each
 * dump at a caller-given byte count and noting how many bytes were left out.
 */
#include "protocol/PacketLog.h"

#include <algorithm>

#include "base/TextHelpers.h"

namespace {

constexpr int kDumpWidth = 25;  // eight bytes per row

std::string OmittedNote(size_t count) {
    return "(" + std::to_string(count) + " data bytes not logged)";
}

}  // namespace

bool CommandCarriesSecret(int code) {
    switch (code) {
        case 5:
        case 6:
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
        case 25:
        case 26:
        case 129:
        case 130:
        case 139:
        case 140:
        case 141:
        case 143:
        case 144:
        case 145:
        case 146:
            return true;
        default:
            return false;
    }
}

// Any other kind, whatever its code, counts as carrying none.
bool PacketCarriesSecret(int kind, int code) {
    return kind == 2 || (kind == 9 && CommandCarriesSecret(code));
}

std::string DumpForLog(const uint8_t* bytes, size_t length, size_t shown) {
    std::string text;
    FormatHexDump(text, bytes, std::min(length, shown), kDumpWidth);
    // Example: 20 bytes with shown 8 dump 8 bytes and the note counts 12; shown at or above the
    // length adds no note.
    if (shown < length) {
        text += OmittedNote(length - shown);
        text += '\n';
    }
    return text;
}

std::string HexLineForLog(const uint8_t* bytes, size_t length, size_t shown) {
    size_t count = std::min(length, shown);
    std::string text;
    // Three characters per byte, plus room for the note.
    text.reserve(count * 3 + 32);
    for (size_t i = 0; i < count; ++i) {
        char digits[3];
        ByteToHex(bytes[i], digits);
        text.append(digits, 2);
        text += ' ';
    }
    if (shown < length) {
        text += OmittedNote(length - shown);
    }
    return text;
}
