#pragma once

namespace testsupport {

// Waits up to `limitMs` for a child process to end and ends it (SIGTERM) after that; true when it
// ended by itself with exit code 0. A pid of 0 or less gives false at once.
bool ReapChild(int pid, int limitMs);

}  // namespace testsupport
