/*
 * Appends trace lines to the file named by the trace variable, opening and closing it on each
 * event so no descriptor stays open between calls. The unload trace writes its line from its
 * destructor.
 */
#include "TestTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

void TraceTestEvent(std::string_view event) {
    const char* path = std::getenv(kTestTraceVariable);
    if (path == nullptr || *path == '\0') {
        return;
    }
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    std::string line(event);
    line += '\n';
    // One write per line, so that lines of several threads never mix.
    [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

CTestUnloadTrace::~CTestUnloadTrace() {
    TraceTestEvent(std::string("unload ") + typeId_);
}
