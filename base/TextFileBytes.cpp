/*
 * Decides whether a file's bytes are text. The byte order mark at the start is classified first. A
 * UTF-16 mark or any zero byte refuses the bytes with an own error code, and a UTF-8 mark is cut
 * off. For a refusal, NotTextReason builds the user's message and locates a zero byte by line and
 * position through TextPlace.
 */
#include "base/TextFileBytes.h"

#include <algorithm>

#include "base/Cp1251.h"
#include "base/SystemErrors.h"

TextFileStart ExamineTextFileStart(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        return TextFileStart::kUtf8WithMark;
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return TextFileStart::kUtf16;
    }
    return TextFileStart::kPlain;
}

bool TakeTextFileBytes(std::string_view bytes, std::string_view& text, int& error) {
    switch (ExamineTextFileStart(bytes)) {
        case TextFileStart::kUtf16:
            error = kUtf16TextError;
            return false;
        case TextFileStart::kUtf8WithMark:
            // The mark is dropped before the zero-byte search, so the returned text begins after
            // it.
            bytes.remove_prefix(kUtf8ByteOrderMark.size());
            break;
        case TextFileStart::kPlain:
            break;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        error = kZeroByteTextError;
        return false;
    }
    text = bytes;
    return true;
}

std::string PlaceText(int line, int position) {
    return " (строка " + std::to_string(line) + ", позиция " + std::to_string(position) + ")";
}

std::string TextPlace(std::string_view before, int tabSize) {
    const size_t lineEnd = before.rfind('\n');
    const std::string_view line =
        lineEnd == std::string_view::npos ? before : before.substr(lineEnd + 1);
    int column = 0;
    for (size_t p = 0; p < line.size();) {
        if (line[p] == '\t' && tabSize > 0) {
            column = (column / tabSize + 1) * tabSize;
            ++p;
            continue;
        }
        ++column;
        // A multi-byte UTF-8 character advances by its whole length; the floor of one byte keeps
        // the loop moving when Utf8CharLength gives 0.
        p += std::max<size_t>(Utf8CharLength(line, p), 1);
    }
    const auto lines = std::count(before.begin(), before.end(), '\n');
    return PlaceText(static_cast<int>(lines) + 1, column + 1);
}

std::string NotTextReason(std::string_view bytes, int error) {
    std::string reason = SystemErrorText(error);
    if (error == kZeroByteTextError) {
        // Skipping the mark here, as TakeTextFileBytes did, keeps the position counted from the
        // text's first character.
        if (bytes.starts_with(kUtf8ByteOrderMark)) {
            bytes.remove_prefix(kUtf8ByteOrderMark.size());
        }
        // Everything before the first zero byte is what TextPlace measures.
        reason += TextPlace(bytes.substr(0, bytes.find('\0')));
    }
    return reason;
}
