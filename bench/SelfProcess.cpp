/*
 * Starts this executable again as a child, with one end of an AF_UNIX socket pair passed to
 * SpawnOn and the other kept in fd_, and then speaks to it in newline-ended lines. Send and
 * ReadLine work only after Start has succeeded. The destructor closes fd_ and then calls ReapChild
 * with a limit of 10000.
 */
#include "SelfProcess.h"

#include <sys/socket.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "ChildProcess.h"

namespace bench {

bool SelfProcess::Start(const std::vector<std::string>& args) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return false;
    }
    std::vector<std::string> all = {"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    // The parent's copy of the child's end is closed whether or not the spawn worked, so that only
    // the child holds it.
    pid_ = SpawnOn(all, fds[1], "");
    ::close(fds[1]);
    fd_ = fds[0];
    return pid_ > 0;
}

SelfProcess::~SelfProcess() {
    if (fd_ >= 0) {
        ::close(fd_);  // the end of its input ends it
    }
    if (pid_ > 0) {
        testsupport::ReapChild(pid_, 10000);
    }
}

bool SelfProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    // A short write counts as failure, the same as an error.
    return ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string SelfProcess::ReadLine() {
    std::string line;
    char c = 0;
    // Reads one byte at a time so that nothing past the newline is consumed. Both an empty line
    // and the end of the input give "".
    while (::read(fd_, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

}  // namespace bench
