/*
 * Reads and rewrites single pieces of ;-terminated positional lists, held either in a string or in
 * the value of a parameter. Each edit splits the list, changes one piece and rejoins every piece
 * with a trailing ;. So a list lacking its final ; gains it on any successful write. The parameter
 * overloads read the value and run the same string operation. They store the result only when that
 * operation reports success or change.
 */
#include "panel/codecs/ListValue.h"

#include <charconv>

#include "base/Config.h"
#include "base/TextHelpers.h"
#include "common/codecs/FieldValues.h"

namespace panel {

namespace {

constexpr std::string_view kSeparator = ";";

std::vector<std::string> SplitList(std::string_view list) {
    return SplitText(list, kSeparator);
}

// Every piece, the last included, gets a ;, so no pieces give an empty list and a single empty
// piece gives ";".
std::string JoinList(const std::vector<std::string>& pieces) {
    std::string list;
    for (const std::string& piece : pieces) {
        list += piece;
        list += kSeparator;
    }
    return list;
}

// The index is checked before the rebuild, so a failed call leaves the list exactly as it was.
// Example: setting piece 1 of 1;2;0;; to 5 gives 1;5;0;;. Only the text setter passes widenEmpty.
bool ReplacePiece(std::string& list, int n, std::string_view text, bool widenEmpty) {
    std::vector<std::string> pieces = SplitList(list);
    if (widenEmpty && pieces.empty()) {
        pieces.resize(4);
    }
    if (n < 0 || static_cast<size_t>(n) >= pieces.size()) {
        return false;
    }
    pieces[static_cast<size_t>(n)] = text;
    list = JoinList(pieces);
    return true;
}

template <typename Edit>
bool EditParameter(CParameterAccess& values, int id, Edit edit) {
    std::string list = values.GetValue(id);
    // Nothing is stored when the edit fails, so a refused write never reaches the parameter.
    if (!edit(list)) {
        return false;
    }
    values.SetValue(id, list);
    return true;
}

// Three decimals, as "%.3f" writes them in the C locale.
std::string FormatFixed3(double value) {
    // to_chars ignores the locale, so the decimal point is always a dot. 400 characters hold any
    // finite double in fixed form with three decimals, and "0.000" is used only when to_chars
    // reports an error.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000");
}

}  // namespace

bool SplitByString(std::string_view text, std::vector<std::string>& pieces,
                   std::string_view separator) {
    if (separator.empty()) {
        return false;
    }
    // Pieces are appended behind whatever the vector already holds; an empty separator returns
    // before the vector is touched.
    for (std::string& piece : SplitText(text, separator)) {
        pieces.push_back(std::move(piece));
    }
    return true;
}

std::string GetListItemText(std::string_view list, int n) {
    std::vector<std::string> pieces = SplitList(list);
    if (n < 0 || static_cast<size_t>(n) >= pieces.size()) {
        return {};
    }
    return pieces[static_cast<size_t>(n)];
}

int GetListItemInt(std::string_view list, int n) {
    return LeadingInt(GetListItemText(list, n));
}

double GetListItemFloat(std::string_view list, int n) {
    return BlockCodecs::ReadFraction(GetListItemText(list, n));
}

bool SetListItemText(std::string& list, int n, std::string_view text) {
    return ReplacePiece(list, n, text, true);
}

bool SetListItemInt(std::string& list, int n, int64_t number) {
    return ReplacePiece(list, n, std::to_string(number), false);
}

bool SetListItemFloat(std::string& list, int n, double number) {
    return ReplacePiece(list, n, FormatFixed3(number), false);
}

void PadListItems(std::string& list, int count) {
    std::vector<std::string> pieces = SplitList(list);
    if (count > 0 && pieces.size() < static_cast<size_t>(count)) {
        pieces.resize(static_cast<size_t>(count));
        list = JoinList(pieces);
    }
}

std::string GetListItemText(const CParameterAccess& values, int id, int n) {
    return GetListItemText(values.GetValue(id), n);
}

int GetListItemInt(const CParameterAccess& values, int id, int n) {
    return GetListItemInt(values.GetValue(id), n);
}

double GetListItemFloat(const CParameterAccess& values, int id, int n) {
    return GetListItemFloat(values.GetValue(id), n);
}

bool SetListItemText(CParameterAccess& values, int id, int n, std::string_view text) {
    return EditParameter(values, id,
                         [&](std::string& list) { return SetListItemText(list, n, text); });
}

bool SetListItemInt(CParameterAccess& values, int id, int n, int64_t number) {
    return EditParameter(values, id,
                         [&](std::string& list) { return SetListItemInt(list, n, number); });
}

bool SetListItemFloat(CParameterAccess& values, int id, int n, double number) {
    return EditParameter(values, id,
                         [&](std::string& list) { return SetListItemFloat(list, n, number); });
}

void PadListItems(CParameterAccess& values, int id, int count) {
    // The lambda reports a change only when padding grew the list; otherwise EditParameter skips
    // the store.
    EditParameter(values, id, [&](std::string& list) {
        std::string before = list;
        PadListItems(list, count);
        return list != before;
    });
}

}  // namespace panel
