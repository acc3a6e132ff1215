#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "RV_ServerClientLib.h"
#include "base/FileHelpers.h"
#include "base/SharedLibrary.h"

class CRVC_Adapter;
class CRVC_Client;
class CServerStateListener;

// The twelve entry points of a station client library, bound by name.
struct RvcFunctions {
    RvcGetLastErrorFn getLastError = nullptr;
    RvcOpenFn open = nullptr;
    RvcCreateFn create = nullptr;
    RvcIsConnectedFn isConnected = nullptr;
    RvcCloseFn close = nullptr;
    RvcWaitEventFn waitEvent = nullptr;
    RvcReadEventFn readEvent = nullptr;
    RvcResetEventQueueFn resetEventQueue = nullptr;
    RvcInitializeFn initialize = nullptr;
    RvcFinalizeFn finalize = nullptr;
    RvcIOCtrlFn ioctl = nullptr;
    RvcGetInfoFn getInfo = nullptr;
};

// One loaded station client library. It stays loaded as long as the proxy lives; the proxy must
// outlive every client it creates.
class CRVC_ClientProxy {
public:
    static constexpr size_t kInfoBufferSize = 4096;

    CRVC_ClientProxy() = default;
    CRVC_ClientProxy(const CRVC_ClientProxy&) = delete;
    CRVC_ClientProxy& operator=(const CRVC_ClientProxy&) = delete;
    // A loaded library is finalised and freed.
    virtual ~CRVC_ClientProxy();

    // Loads the library and binds all twelve entry points. When one is missing, the library is
    // finalised (when it has rvc_Finalize) and freed, and the result is false. Otherwise the
    // library is initialised with the program's callback and its information text is kept.
    bool Load(const std::string& path);

    // A new client with its library session (rvc_Create), or null when the library makes none.
    virtual std::unique_ptr<CRVC_Client> CreateClient();
    // The same for an adapter with its event thread (not started yet); its event buffer grows
    // up to CRVC_Adapter::kMaxEventBufferSize bytes, or `largestEventBuffer`.
    std::unique_ptr<CRVC_Adapter> CreateAdapter(CServerStateListener* listener);
    std::unique_ptr<CRVC_Adapter> CreateAdapter(CServerStateListener* listener,
                                                size_t largestEventBuffer);

    const RvcFunctions& Functions() const { return functions_; }
    bool IsLoaded() const { return library_.IsOpen(); }
    const std::string& GetPath() const { return path_; }
    // The library's rvc_GetInfo text (UTF-8), empty when it gave none.
    const std::string& GetInfoText() const { return info_; }

private:
    bool Bind();
    void Unload();

    CSharedLibrary library_;
    std::string path_;
    std::string info_;
    RvcFunctions functions_;
};

// Loads every station client library in the folder whose name matches "rv_serverclientlib*.so"
// without regard to case, in name order, and keeps those that bound. Only the first call loads;
// later calls return what that one loaded. Returns the number of libraries kept.
size_t LoadServerClientLibraries(const std::string& folder = GetExecutableFolder());
// The libraries kept by LoadServerClientLibraries, in load order.
const std::vector<std::unique_ptr<CRVC_ClientProxy>>& GetServerClientLibraries();
// The first of them, or null.
CRVC_ClientProxy* GetFirstServerClientLibrary();
