#pragma once

#include <string>

#include "base/LogFile.h"

// Header only, for suites that link irvak_base: sends every log opened while it lives to a folder
// (a test's temporary folder) instead of the folder beside the executable.
class ScopedLogFolder {
public:
    explicit ScopedLogFolder(const std::string& folder) { CLogFile::SetFolderOverride(folder); }
    ScopedLogFolder(const ScopedLogFolder&) = delete;
    ScopedLogFolder& operator=(const ScopedLogFolder&) = delete;
    ~ScopedLogFolder() { CLogFile::SetFolderOverride(""); }
};
