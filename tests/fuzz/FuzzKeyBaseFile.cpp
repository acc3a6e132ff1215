// The key base file of the partition pages (a file the user picks): the import takes only files
// whose every line is an entry the page could have stored, and what it takes, exported again,
// reads back to the same entries.
#include <string>

#include "FuzzInput.h"
#include "base/Cp1251.h"
#include "panel/codecs/KeyBaseFile.h"

namespace {

bool IsAsciiOrNotUtf8(std::string_view bytes) {
    bool ascii = true;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t length = Utf8CharLength(bytes, pos);
        if (length == 0) {
            return true;
        }
        ascii = ascii && length == 1;
        pos += length;
    }
    return ascii;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const uint8_t choice = input.Byte();
    const auto mode =
        (choice & 1) != 0 ? panel::KeyEntryMode::Passwords : panel::KeyEntryMode::Keys;
    const size_t slots = (choice & 2) != 0 ? 32 : 16;
    const std::string_view file = input.RestText();

    const panel::KeyBaseImport read = panel::ParseKeyBaseFile(file, slots, mode);
    fuzz::Check(read.accepted == (read.badLine == 0), "a refusal names no line, or an import one");
    if (!read.accepted) {
        fuzz::Check(read.values.empty(), "a refused file hands over entries");
        return 0;
    }
    fuzz::Check(read.values.size() <= slots, "more entries than slots");
    for (const std::string& value : read.values) {
        fuzz::Check(panel::IsStorableKeyEntry(value, mode), "an entry the page could not store",
                    value);
    }
    const std::string exported = panel::FormatKeyBaseFile(read.values);
    const panel::KeyBaseImport again = panel::ParseKeyBaseFile(exported, slots, mode);
    fuzz::Check(again.accepted, "an export of taken entries is refused", exported);
    // windows-1251 text that happens to be valid UTF-8 as a whole is read as UTF-8; an export
    // holds windows-1251 and reads back exactly otherwise
    bool representable = true;
    for (const std::string& value : read.values) {
        representable = representable && Cp1251ToUtf8(Utf8ToCp1251(value)) == value;
    }
    if (representable && IsAsciiOrNotUtf8(exported)) {
        fuzz::Check(again.values == read.values, "an export reads back to other entries", exported);
    }
    return 0;
}
