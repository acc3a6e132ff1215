/*
 * Corrects a property grid's edited value by the first entry in the rules' correction list whose
 * id matches; an id with no entry keeps its text. Also packs a parameter id and a field number
 * into one negative id and unpacks them again.
 */
#include "transmitter/pages/GridEdits.h"

#include "base/Config.h"

namespace {

bool IsAccessPointChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
}

std::string KeepAccessPointChars(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (IsAccessPointChar(c)) {
            kept += c;
        }
    }
    return kept;
}

// Digits, and a "+" only as the very first character of the entry; a number that does not then
// begin with one of `prefixes` is emptied.
std::string KeepSmsNumber(std::string_view text, std::string_view prefixes) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (c == '+' && i == 0)) {
            kept += c;
        }
    }
    // The kept number must start with a character listed in prefixes: with prefixes "+8", "+7912"
    // stays, while "7912" is emptied.
    if (!kept.empty() && prefixes.find(kept.front()) == std::string_view::npos) {
        kept.clear();
    }
    return kept;
}

std::string AtLeast(std::string_view text, int minimum) {
    // A value whose leading integer is below the minimum becomes the minimum; any other value is
    // kept exactly as typed, including trailing text.
    if (LeadingInt(text) < minimum) {
        return std::to_string(minimum);
    }
    return std::string(text);
}

}  // namespace

std::string CorrectGridValue(const GridRules& rules, int32_t id, std::string_view text) {
    for (const EditCorrection& correction : rules.corrections) {
        if (correction.id != id) {
            continue;
        }
        switch (correction.rule) {
            case EditCorrection::Rule::AccessPoint:
                return KeepAccessPointChars(text);
            case EditCorrection::Rule::SmsNumber:
                return KeepSmsNumber(text, correction.prefixes);
            case EditCorrection::Rule::AtLeast:
                return AtLeast(text, correction.minimum);
        }
    }
    return std::string(text);
}

int32_t ConnectionFieldId(int32_t parameterId, int field) {
    // Bit 31 is always set, so every packed id is negative; the parameter keeps 15 bits and the
    // field keeps 16. For example, parameter 257 and field 3 give 0x81010003.
    const uint32_t id = 0x80000000u | ((static_cast<uint32_t>(parameterId) & 0x7FFFu) << 16) |
                        (static_cast<uint32_t>(field) & 0xFFFFu);
    return static_cast<int32_t>(id);
}

bool IsConnectionFieldId(int32_t id) {
    // Any negative id counts as packed, so plain parameter ids must be non-negative.
    return id < 0;
}

int32_t ConnectionParameterOf(int32_t id) {
    return static_cast<int32_t>((static_cast<uint32_t>(id) >> 16) & 0x7FFFu);
}

int ConnectionFieldOf(int32_t id) {
    return static_cast<int>(static_cast<uint32_t>(id) & 0xFFFFu);
}

std::string ConnectionFieldKey(int field) {
    return "P." + std::to_string(field);
}
