#pragma once

#include <string>
#include <vector>

namespace bench {

// This executable again in a process of its own, spoken to in lines over a socket pair on its
// standard input and output (its standard error goes to /dev/null). The end of its input ends
// it; the destructor closes the socket and reaps it.
class SelfProcess {
public:
    SelfProcess() = default;
    SelfProcess(const SelfProcess&) = delete;
    SelfProcess& operator=(const SelfProcess&) = delete;
    ~SelfProcess();

    // Starts "/proc/self/exe" with `args`; false when it could not.
    bool Start(const std::vector<std::string>& args);
    bool Send(const std::string& line);
    // One line of its output ("" when it ended).
    std::string ReadLine();

private:
    int fd_ = -1;
    int pid_ = -1;
};

}  // namespace bench
