#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// One of another program's ways of writing to a file that a program read or wrote.
struct OtherProgramEdit {
    const char* what;
    // Writes to the file at `path`, which holds `old`; returns the file's bytes afterwards.
    std::function<std::string(const std::string& path, const std::string& old)> apply;
};

// Edits that change the file's bytes; `addition` is a text that the file's kind takes as an
// addition (an element, a section). A same-size edit needs a digit in the file.
std::vector<OtherProgramEdit> ChangingEdits(const std::string& addition);
// Writes that leave the file's bytes as they were: no change.
std::vector<OtherProgramEdit> SameBytesEdits();

}  // namespace testsupport
