#pragma once

#include <string>
#include <string_view>

namespace devsim {

// A pseudo-terminal pair in raw mode. The far end opens the terminal path as its device; the
// test speaks through the master side. A descriptor of the terminal side is kept open, so that
// the master never sees a hang-up while the far end has it closed.
class PseudoTerminal {
public:
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    const std::string& Path() const { return path_; }
    int MasterFd() const { return master_; }

    bool Write(std::string_view bytes) const;
    // Reads from the master until `count` bytes arrived or `timeoutMs` passed.
    std::string Read(size_t count, int timeoutMs) const;
    // Reads until what was read contains `needle` or `timeoutMs` passed; returns all of it.
    std::string ReadUntil(std::string_view needle, int timeoutMs) const;
    // Everything that arrives within `timeoutMs`.
    std::string Drain(int timeoutMs) const;
    // Closes both descriptors: the far end sees the line go away.
    void Close();

private:
    int master_ = -1;
    int terminal_ = -1;
    std::string path_;
};

}  // namespace devsim
