// RV_ServerClientLib.so as the program uses it: loaded with dlopen, its twelve functions bound
// by name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "RV_ServerClientLib.h"
#include "StationServerSim.h"
#include "TempFolder.h"

namespace {

// The path is built from IRVAK_OUTPUT_DIR and contains a slash, so dlopen loads exactly this file
// instead of searching the library path.
const std::string kLibrary = std::string(IRVAK_OUTPUT_DIR) + "/RV_ServerClientLib.so";

// The test lists the library's defined dynamic symbols with nm and demands exactly these twelve
// names. An extra exported helper fails it as surely as a missing function.
TEST(Exports, ExactlyTheTwelveFunctions) {
    FILE* nm = ::popen(("nm -D --defined-only " + kLibrary).c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), nm) != nullptr) {
        std::string text = line;
        // This strips the trailing CR/LF. On a line of only line ends, find_last_not_of gives
        // npos, npos + 1 wraps to 0, and the whole text is erased.
        text.erase(text.find_last_not_of("\r\n") + 1);
        // nm prints the address, the symbol type and then the name, so the name is everything
        // after the last space; with no space, rfind gives npos and the whole line is kept.
        names.push_back(text.substr(text.rfind(' ') + 1));
    }
    // pclose returns nm's exit status, so a missing nm or an unreadable library fails here rather
    // than leaving an empty list.
    ASSERT_EQ(::pclose(nm), 0);
    // Sorting makes the comparison independent of the order nm prints in; the expected list below
    // is already sorted.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "rvc_Close", "rvc_Create", "rvc_Finalize", "rvc_GetInfo",
                         "rvc_GetLastError", "rvc_IOCtrl", "rvc_Initialize", "rvc_IsConnected",
                         "rvc_Open", "rvc_ReadEvent", "rvc_ResetEventQueue", "rvc_WaitEvent"}));
}

// One pointer per export, filled by Bind in the test below; Api{} starts them all as null.
struct Api {
    RvcInitializeFn initialize;
    RvcFinalizeFn finalize;
    RvcCreateFn create;
    RvcOpenFn open;
    RvcIsConnectedFn isConnected;
    RvcWaitEventFn waitEvent;
    RvcReadEventFn readEvent;
    RvcResetEventQueueFn resetEventQueue;
    RvcGetInfoFn getInfo;
    RvcIOCtrlFn ioctl;
    RvcGetLastErrorFn getLastError;
    RvcCloseFn close;
};

// This casts whatever dlsym finds to the caller's function-pointer type and reports only whether
// the name was found, not whether its signature matches.
template <class T>
bool Bind(void* library, const char* name, T& function) {
    function = reinterpret_cast<T>(::dlsym(library, name));
    return function != nullptr;
}

// A do-nothing host callback with the signature rvc_Initialize takes; it returns 0 and discards
// every argument.
int32_t Ignore(void*, int32_t, const char*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

TEST(Exports, BoundWithDlopenAndUsedAgainstTheSimulator) {
    // rvc_Initialize reads its file from the directory current at load time.
    testsupport::TempFolder folder;
    // The [Main] section sets ServerPort; the library must read it from the folder made current on
    // the next line.
    folder.Write("RV_ServerClientLib.ini", "[Main]\r\nServerPort=5000\r\n");
    testsupport::ScopedCurrentFolder current(folder.Path());
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here. RTLD_LOCAL
    // keeps the library's symbols out of the global namespace.
    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    Api api{};
    // && short-circuits, so the first missing name stops the binding and leaves the rest null.
    ASSERT_TRUE(
        Bind(library, "rvc_Initialize", api.initialize) &&
        Bind(library, "rvc_Finalize", api.finalize) && Bind(library, "rvc_Create", api.create) &&
        Bind(library, "rvc_Open", api.open) && Bind(library, "rvc_IsConnected", api.isConnected) &&
        Bind(library, "rvc_WaitEvent", api.waitEvent) &&
        Bind(library, "rvc_ReadEvent", api.readEvent) &&
        Bind(library, "rvc_ResetEventQueue", api.resetEventQueue) &&
        Bind(library, "rvc_GetInfo", api.getInfo) && Bind(library, "rvc_IOCtrl", api.ioctl) &&
        Bind(library, "rvc_GetLastError", api.getLastError) &&
        Bind(library, "rvc_Close", api.close));

    char info[512];
    ASSERT_EQ(api.getInfo(info, sizeof(info)), 0);
    EXPECT_NE(std::string(info).find("RV.Server.Client"), std::string::npos);
    // rvc_Initialize returns 1 on this first call with a callback.
    EXPECT_EQ(api.initialize(&Ignore), 1);

    // The simulator accepts the login op/pw and serves one object, whose ID 42 the IOCtrl call
    // below reads back.
    stationsim::CStationServerSim server("op", "pw");
    stationsim::DataSet data;
    data.objects.push_back(stationsim::SimRecord(stationsim::RecordKind::Object).Set("ID", 42));
    server.SetDataSet(data);
    ASSERT_TRUE(server.Start());

    int32_t handle = -1;
    ASSERT_EQ(api.create(nullptr, &handle), 0);
    ASSERT_EQ(api.open(handle, "127.0.0.1", server.GetPort(), "op", "pw"), 0);
    EXPECT_EQ(api.isConnected(handle), 0);
    uint32_t ids[4] = {};
    int32_t written = 0;
    ASSERT_EQ(api.ioctl(handle, RVC_IOCTL_OBJECT_IDS, nullptr, 0, ids, sizeof(ids), &written), 0);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(ids[0], 42u);
    // With nothing queued and a zero timeout the wait returns 3, and the read below returns 6.
    EXPECT_EQ(api.waitEvent(handle, 0, -1), 3);
    char event[64];
    EXPECT_EQ(api.readEvent(handle, event, sizeof(event)), 6);
    EXPECT_EQ(api.resetEventQueue(handle), 0);
    char error[64] = "x";
    EXPECT_EQ(api.getLastError(handle, error, sizeof(error)), 0);
    EXPECT_EQ(api.close(handle), 0);
    // The codes from rvc_IsConnected change with the stage: 0 while open, 4 after rvc_Close, and 8
    // once rvc_Finalize has run.
    EXPECT_EQ(api.isConnected(handle), 4);
    api.finalize();
    EXPECT_EQ(api.isConnected(handle), 8);
    server.Stop();
    // The library is unloaded only after Finalize and after the server has stopped.
    EXPECT_EQ(::dlclose(library), 0);
}

}  // namespace
