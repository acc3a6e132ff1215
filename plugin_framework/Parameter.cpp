#include "Parameter.h"

#include <algorithm>

namespace {

std::string_view TrimView(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The piece of a ";"-list named `key`: its start and end (end at the ";" or the list's end) and
// the position just after its "=". False when no piece has that name.
bool FindListPiece(std::string_view list, std::string_view key, size_t& start, size_t& end,
                   size_t& valueStart) {
    size_t pos = 0;
    while (pos < list.size()) {
        size_t next = list.find(';', pos);
        size_t pieceEnd = next == std::string_view::npos ? list.size() : next;
        std::string_view piece = list.substr(pos, pieceEnd - pos);
        size_t eq = piece.find('=');
        if (eq != std::string_view::npos && TrimView(piece.substr(0, eq)) == key) {
            start = pos;
            end = pieceEnd;
            valueStart = pos + eq + 1;
            return true;
        }
        if (next == std::string_view::npos) {
            break;
        }
        pos = next + 1;
    }
    return false;
}

}  // namespace

void CParameter::SetChoices(std::vector<std::string> newLabels,
                            std::vector<std::string> newValues) {
    size_t given = newValues.size();
    if (given == 0) {
        newValues = newLabels;
    }
    newValues.resize(newLabels.size());
    for (size_t i = given; i < newLabels.size(); ++i) {
        newValues[i] = newLabels[i];
    }
    labels = std::move(newLabels);
    values = std::move(newValues);
}

bool CParameter::SelectChoice(std::string_view label) {
    auto it = std::find(labels.begin(), labels.end(), label);
    if (it == labels.end()) {
        return false;
    }
    value = values[static_cast<size_t>(it - labels.begin())];
    return true;
}

int CParameter::FindChoiceOfValue() const {
    auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

bool GetListValue(std::string_view list, std::string_view key, std::string& value) {
    size_t start = 0;
    size_t end = 0;
    size_t valueStart = 0;
    if (list.empty() || !FindListPiece(list, key, start, end, valueStart)) {
        return false;
    }
    value.assign(list.substr(valueStart, end - valueStart));
    return true;
}

bool SetListValue(std::string& list, std::string_view key, std::string_view value) {
    size_t start = 0;
    size_t end = 0;
    size_t valueStart = 0;
    if (list.empty() || !FindListPiece(list, key, start, end, valueStart)) {
        return false;
    }
    std::string piece;
    piece.reserve(key.size() + 1 + value.size());
    piece.append(key).append("=").append(value);
    list.replace(start, end - start, piece);
    return true;
}

std::string JoinByComma(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += items[i];
    }
    return text;
}

void SwapByteOrder32(uint32_t& value) {
    value = ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
            (value >> 24);
}
