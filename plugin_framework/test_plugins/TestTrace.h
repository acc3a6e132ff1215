#pragma once

#include <string_view>

// The test plug-ins tell a test what happened to them: when the environment variable
// IRVAK_TEST_PLUGIN_TRACE names a file, each event is appended to it as one line.
inline constexpr const char* kTestTraceVariable = "IRVAK_TEST_PLUGIN_TRACE";

void TraceTestEvent(std::string_view event);

// Writes "unload <type id>" when the library is unloaded (a static object of the module).
class CTestUnloadTrace {
public:
    explicit CTestUnloadTrace(const char* typeId) : typeId_(typeId) {}
    CTestUnloadTrace(const CTestUnloadTrace&) = delete;
    CTestUnloadTrace& operator=(const CTestUnloadTrace&) = delete;
    ~CTestUnloadTrace();

private:
    const char* typeId_;
};
