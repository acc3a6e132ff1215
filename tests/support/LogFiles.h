#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/SharedLogFile.h"

// Header only, for suites that link irvak_base: lowers the size bound of every log file of this
// process while it lives.
class ScopedLogSizeLimit {
public:
    explicit ScopedLogSizeLimit(size_t bytes) { CSharedLogFile::SetSizeLimit(bytes); }
    ScopedLogSizeLimit(const ScopedLogSizeLimit&) = delete;
    ScopedLogSizeLimit& operator=(const ScopedLogSizeLimit&) = delete;
    ~ScopedLogSizeLimit() { CSharedLogFile::SetSizeLimit(0); }
};

namespace testsupport {

// What is wrong with one log file held to `bound` bytes: empty when it exists with mode 0600, is
// no larger than the bound and begins and ends with a whole entry.
inline std::string LogFileProblem(const std::string& path, size_t bound) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return path + " is missing";
    }
    if ((st.st_mode & 0777) != 0600) {
        return path + " has mode " + std::to_string(st.st_mode & 0777);
    }
    if (static_cast<size_t>(st.st_size) > bound) {
        return path + " holds " + std::to_string(st.st_size) + " bytes";
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    // An entry may hold several lines (a title and its dump); a whole one ends with CR LF.
    static const std::regex stamp(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - )");
    if (!std::regex_search(bytes.substr(0, 32), stamp) || bytes.size() < 2 ||
        bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
        return path + " does not hold whole entries";
    }
    return {};
}

// The same for a log and the copy set aside beside it ("<path>.1"): both must be there.
inline std::string SetAsideLogProblem(const std::string& path, size_t bound) {
    std::string problem = LogFileProblem(path, bound);
    if (problem.empty()) {
        problem = LogFileProblem(path + CSharedLogFile::kSetAsideSuffix, bound);
    }
    return problem;
}

// Waits (up to 30 s) until every log of `names` in `folder` and its copy set aside have no
// problem, while a reader thread may still be writing its last lines; the problems left.
inline std::string WaitForSetAsideLogs(const std::string& folder,
                                       const std::vector<std::string>& names, size_t bound) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::string problems;
        for (const std::string& name : names) {
            const std::string problem = SetAsideLogProblem(folder + "/" + name, bound);
            problems += problem.empty() ? "" : problem + "; ";
        }
        if (problems.empty() || std::chrono::steady_clock::now() > deadline) {
            return problems;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The texts of the entries of a log text whose first line is `title`, each from the line after
// the title up to the end of the entry.
inline std::vector<std::string> EntriesTitled(const std::string& text, const std::string& title) {
    std::vector<std::string> entries;
    const std::string start = "] - " + title + "\r\n";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
        at += start.size();
        entries.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return entries;
}

}  // namespace testsupport
