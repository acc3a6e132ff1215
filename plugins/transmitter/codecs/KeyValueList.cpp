/*
 * Reads and edits ";"-separated name=value pieces inside one string, in place. FindValue scans the
 * pieces and reports where the first matching value lies; the getters copy that span, and
 * SetListValue rewrites the whole piece there. AppendKeyValue tries the edit first and adds a new
 * piece only when no piece matches, so a key is never duplicated by it.
 */
#include "transmitter/codecs/KeyValueList.h"

namespace SpiCodecs {

namespace {

bool IsBlank(char c) {
    // Counts space and the control characters 9 to 13 (tab, line feed, vertical tab, form feed,
    // carriage return).
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Where the value of the first piece named by the key lies in the list: its start and length.
bool FindValue(std::string_view list, std::string_view key, size_t& start, size_t& length) {
    size_t pieceStart = 0;
    while (pieceStart <= list.size()) {
        size_t pieceEnd = list.find(';', pieceStart);
        if (pieceEnd == std::string_view::npos) {
            pieceEnd = list.size();
        }
        std::string_view piece = list.substr(pieceStart, pieceEnd - pieceStart);
        size_t equals = piece.find('=');
        // Only the first "=" splits, so a value may contain "=". Pieces without "=" are skipped,
        // and only the name is trimmed.
        if (equals != std::string_view::npos && Trim(piece.substr(0, equals)) == key) {
            start = pieceStart + equals + 1;
            length = pieceEnd - start;
            return true;
        }
        pieceStart = pieceEnd + 1;
    }
    return false;
}

}  // namespace

bool GetListValue(std::string_view list, std::string_view key, std::string& value) {
    size_t start = 0;
    size_t length = 0;
    if (!FindValue(list, key, start, length)) {
        return false;
    }
    value = list.substr(start, length);
    return true;
}

std::string GetListValueOr(std::string_view list, std::string_view key, std::string_view fallback) {
    // GetListValue leaves the value untouched on a miss, so the fallback survives.
    std::string value(fallback);
    GetListValue(list, key, value);
    return value;
}

bool SetListValue(std::string& list, std::string_view key, std::string_view value) {
    size_t start = 0;
    size_t length = 0;
    if (!FindValue(list, key, start, length)) {
        return false;
    }
    // The piece's name is written again exactly as the key was given.
    size_t pieceStart = list.rfind(';', start);
    // The value holds no ";", so searching back from start finds the separator before this piece;
    // npos means the piece opens the list at 0. For example, setting "b" to 3 in "a=1; b =2" gives
    // "a=1;b=3".
    pieceStart = pieceStart == std::string::npos ? 0 : pieceStart + 1;
    list.replace(pieceStart, start + length - pieceStart,
                 std::string(key) + "=" + std::string(value));
    return true;
}

void AppendKeyValue(std::string& list, std::string_view key, std::string_view value) {
    // On an empty list nothing matches, so the result is ";key=value" with a leading ";".
    if (!SetListValue(list, key, value)) {
        list += ';';
        list += key;
        list += '=';
        list += value;
    }
}

}  // namespace SpiCodecs
