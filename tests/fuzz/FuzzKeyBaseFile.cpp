// The key base file of the partition pages (a file the user picks): an import takes at most the
// slots' number of lines, none holding a line break, names exactly those that hold no valid key,
// and what it takes, exported again, reads back to exactly the same entries.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "base/TextFileBytes.h"
#include "panel/codecs/KeyBaseFile.h"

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

    // The export read back as the page reads a file: its byte order mark skipped, refused when
    // it is no text.
    const std::string exported = panel::FormatKeyBaseFile(read.values);
    std::string_view text;
    int error = 0;
    fuzz::Check(TakeTextFileBytes(exported, text, error), "an export that reads as no text",
                exported);
    const panel::KeyBaseImport again = panel::ParseKeyBaseFile(text, slots);
    fuzz::Check(again.values == read.values, "an export reads back to other entries", exported);
    return 0;
}
