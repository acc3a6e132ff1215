// The key base file of the partition pages (a file the user picks): an import takes at most the
// slots' number of lines, none holding a line break, names exactly those that hold no valid key,
// and what it takes, exported again, reads back to the same entries.
#include <string>
#include <vector>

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
    const size_t slots = (input.Byte() & 2) != 0 ? 32 : 16;
    const std::string_view file = input.RestText();

    const panel::KeyBaseImport read = panel::ParseKeyBaseFile(file, slots);
    fuzz::Check(read.values.size() <= slots, "more entries than slots");
    std::vector<size_t> invalid;
    for (size_t i = 0; i < read.values.size(); ++i) {
        const std::string& value = read.values[i];
        fuzz::Check(value.find_first_of("\r\n") == std::string::npos, "an entry with a line break",
                    value);
        if (!panel::IsValidKeyEntry(value)) {
            invalid.push_back(i + 1);
        }
    }
    fuzz::Check(read.invalidLines == invalid, "the lines named are not those without a valid key");
    const std::string exported = panel::FormatKeyBaseFile(read.values);
    const panel::KeyBaseImport again = panel::ParseKeyBaseFile(exported, slots);
    fuzz::Check(again.values.size() == read.values.size(), "an export reads back to other lines",
                exported);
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
