#include "base/TextFileBytes.h"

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
