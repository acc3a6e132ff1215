#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Waits up to `limitMs` for a child process to end and ends it (SIGTERM) after that; true when it
// ended by itself with exit code 0. A pid of 0 or less gives false at once.
bool ReapChild(int pid, int limitMs);

// Starts a program (`arguments`, the program's path first) with this process's environment and
// its standard output to /dev/null; its process number, or 0 when it could not be started.
int StartChild(const std::vector<std::string>& arguments);

// Starts a program as StartChild does and reaps it as ReapChild does: true when it ended by
// itself with exit code 0 within `limitMs`.
bool RunChild(const std::vector<std::string>& arguments, int limitMs);

}  // namespace testsupport
