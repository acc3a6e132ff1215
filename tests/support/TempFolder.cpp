/*
 * Creates a folder with a unique name under TMPDIR, or under /tmp when TMPDIR is unset or empty,
 * and removes its whole tree on destruction. File, Write, Read and Exists each resolve a name by
 * joining it to that path with a slash. ScopedCurrentFolder records the current directory, changes
 * to the given folder, and changes back on destruction.
 */
#include "TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/irvak-test-XXXXXX";
    // mkdtemp fills in the six X's in place, so pattern then holds the path of the created folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempFolder::Read(std::string_view name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempFolder::Exists(std::string_view name) const {
    return std::filesystem::exists(File(name));
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace testsupport
