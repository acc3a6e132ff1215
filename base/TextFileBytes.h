#pragma once

#include <string>
#include <string_view>

// The bytes of a file that is read as text. A UTF-8 byte order mark at the start is skipped; a
// file that is not text, one in UTF-16 (its byte order mark first, in either order) or one that
// holds a zero byte, is refused like a file that cannot be read.

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What the first bytes of a file say of its encoding.
enum class TextFileStart {
    kPlain,         // no byte order mark
    kUtf8WithMark,  // a UTF-8 byte order mark, which is not part of the text
    kUtf16,         // a UTF-16 byte order mark: the file is no text the program reads
};
TextFileStart ExamineTextFileStart(std::string_view bytes);

// The text of a file's bytes: all of them, or those after a UTF-8 byte order mark. False, with
// the reason as an errno-like code of base/SystemErrors.h in `error` (kUtf16TextError,
// kZeroByteTextError), when they are not text.
bool TakeTextFileBytes(std::string_view bytes, std::string_view& text, int& error);

// A place in a text as a user is told it, after a reason: " (строка 2, позиция 7)".
std::string PlaceText(int line, int position);
// Where the end of `before`, the text up to a place, lies, as a user is told it: its line (lines
// end at LF) and its position in the line, both from 1, as PlaceText tells it. A UTF-8
// character takes one position, so does any other byte; with `tabSize` above 0 a tab goes on to
// the next multiple of it.
std::string TextPlace(std::string_view before, int tabSize = 0);

// Why bytes that TakeTextFileBytes refused with `error` are not text, in Russian: the reason
// (SystemErrorText), and for a zero byte its place (TextPlace) in the text after a UTF-8 byte
// order mark.
std::string NotTextReason(std::string_view bytes, int error);
