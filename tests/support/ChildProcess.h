#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Waits up to `limitMs` for a child process to end and ends it (SIGTERM) after that; true when it
// ended by itself with exit code 0. A pid of 0 or less gives false at once. `status`, when given,
// receives the wait status (-1 when there was no child).
bool ReapChild(int pid, int limitMs, int* status = nullptr);

// Starts a program (`arguments`, the program's path first) with this process's environment and
// its standard output to /dev/null; its process number, or 0 when it could not be started.
int StartChild(const std::vector<std::string>& arguments);

// Starts a program as StartChild does and reaps it as ReapChild does: true when it ended by
// itself with exit code 0 within `limitMs`. `status`, when given, receives the wait status (-1
// when there was no child).
bool RunChild(const std::vector<std::string>& arguments, int limitMs, int* status = nullptr);

}  // namespace testsupport
