/*
 * Loads station client shared libraries, binds their entry points by name and initialises each one
 * with a callback that hands the library's notifications to the client it names. Load opens and
 * binds, Bind collects the function pointers, and Unload finalises and closes the library.
 * CreateClient and CreateAdapter make objects that keep a pointer to this proxy and open a library
 * session. A process-wide list, filled once under a mutex, holds the proxies that loaded.
 */
#include "station/RVC_ClientProxy.h"

#include <mutex>
#include <new>

#include "base/Cp1251.h"
#include "base/Thread.h"
#include "station/RVC_Adapter.h"
#include "station/RVC_Client.h"
#include "station/ServerText.h"

namespace {

// The host callback of every library: the host context is the client given to rvc_Create.
int32_t ServerNotifyCallback(void* hostContext, int32_t notifyCode, const char* xml,
                             int32_t xmlLength, int32_t, int32_t, int32_t) {
    // A notification without a client has nowhere to go and is answered with 0.
    if (hostContext == nullptr) {
        return 0;
    }
    try {
        // Only a non-null text with a positive length is converted to UTF-8; anything else reaches
        // the client as an empty string.
        const std::string text = xml != nullptr && xmlLength > 0
                                     ? ServerXmlToUtf8(std::string_view(xml, xmlLength))
                                     : std::string();
        // The client's answer is passed back to the library unchanged.
        return static_cast<CRVC_Client*>(hostContext)->OnServerNotify(notifyCode, text);
    } catch (const std::bad_alloc&) {
        // Nothing is thrown into the library; the notification is dropped with a word.
        SockTools::Win32::CThread::LogFault("Station notification",
                                            "out of memory, a notification is dropped");
    } catch (...) {
        SockTools::Win32::CThread::LogFault("Station notification", "failed, it is dropped");
    }
    // Every dropped notification answers 0.
    return 0;
}

}  // namespace

// Unload returns at once when nothing is open, so a proxy that never loaded is destroyed without
// calling into any library.
CRVC_ClientProxy::~CRVC_ClientProxy() {
    Unload();
}

bool CRVC_ClientProxy::Load(const std::string& path) {
    // A proxy loads only once: a second Load on an open proxy fails and leaves the first library
    // in place.
    if (library_.IsOpen() || !library_.Open(path)) {
        return false;
    }
    if (!Bind()) {
        // Unload also resets every bound pointer, so a failed Load leaves no half-filled function
        // table.
        Unload();
        return false;
    }
    // The path is kept only after a successful bind.
    path_ = path;
    // From here on the library may call ServerNotifyCallback with the context pointers it is
    // given.
    functions_.initialize(&ServerNotifyCallback);
    // The buffer is zero-filled, so the library's text ends within kInfoBufferSize (4096) bytes
    // unless the library fills all of it.
    std::vector<char> info(kInfoBufferSize, '\0');
    // On any result other than RVC_OK, info_ stays empty.
    if (functions_.getInfo(info.data(), static_cast<int32_t>(info.size())) == RVC_OK) {
        info_ = ServerXmlToUtf8(TextInBuffer(info));
    }
    return true;
}

bool CRVC_ClientProxy::Bind() {
    // Every name is looked up, so that rvc_Finalize is known even when another one is missing.
    RvcFunctions& f = functions_;
    bool all = library_.Bind("rvc_GetLastError", f.getLastError);
    // Bind comes before `&& all`, so each lookup still runs after an earlier one has failed; with
    // the operands swapped, the first failure would skip every later name.
    all = library_.Bind("rvc_Open", f.open) && all;
    all = library_.Bind("rvc_Create", f.create) && all;
    all = library_.Bind("rvc_IsConnected", f.isConnected) && all;
    all = library_.Bind("rvc_Close", f.close) && all;
    all = library_.Bind("rvc_WaitEvent", f.waitEvent) && all;
    all = library_.Bind("rvc_ReadEvent", f.readEvent) && all;
    all = library_.Bind("rvc_ResetEventQueue", f.resetEventQueue) && all;
    all = library_.Bind("rvc_Initialize", f.initialize) && all;
    all = library_.Bind("rvc_Finalize", f.finalize) && all;
    all = library_.Bind("rvc_IOCtrl", f.ioctl) && all;
    all = library_.Bind("rvc_GetInfo", f.getInfo) && all;
    return all;
}

void CRVC_ClientProxy::Unload() {
    if (!library_.IsOpen()) {
        return;
    }
    // rvc_Finalize is called only when it was found.
    if (functions_.finalize != nullptr) {
        functions_.finalize();
    }
    library_.Close();
    // Cleared after Close, so Functions() shows no pointer into the freed library.
    functions_ = {};
}

std::unique_ptr<CRVC_Client> CRVC_ClientProxy::CreateClient() {
    if (!library_.IsOpen()) {
        return nullptr;
    }
    // The client holds this proxy, which is why the proxy has to outlive it.
    auto client = std::make_unique<CRVC_Client>(this);
    // When CreateSession fails, the client is destroyed here and the caller gets null.
    return client->CreateSession() ? std::move(client) : nullptr;
}

std::unique_ptr<CRVC_Adapter> CRVC_ClientProxy::CreateAdapter(CServerStateListener* listener) {
    return CreateAdapter(listener, CRVC_Adapter::kMaxEventBufferSize);
}

std::unique_ptr<CRVC_Adapter> CRVC_ClientProxy::CreateAdapter(CServerStateListener* listener,
                                                              size_t largestEventBuffer) {
    if (!library_.IsOpen()) {
        return nullptr;
    }
    auto adapter = std::make_unique<CRVC_Adapter>(this, listener, largestEventBuffer);
    // An adapter whose session cannot be made is destroyed and null is returned.
    return adapter->CreateSession() ? std::move(adapter) : nullptr;
}

// ---- The libraries of the process ----

namespace {

// Guards both the flag and the pointer below.
std::mutex gLibrariesLock;
// Set on the first call even when no file loads, so the folder is scanned at most once per
// process.
bool gLibrariesLoaded = false;
// Points at the function-local static list once it exists; null before that.
std::vector<std::unique_ptr<CRVC_ClientProxy>>* gLibraries = nullptr;

}  // namespace

size_t LoadServerClientLibraries(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gLibrariesLock);
    if (gLibrariesLoaded) {
        // A later call reports the count from the first one, whatever folder it names.
        return gLibraries != nullptr ? gLibraries->size() : 0;
    }
    gLibrariesLoaded = true;
    std::vector<std::string> files;
    FindFiles(folder, "rv_serverclientlib*.so", files, true, true);
    std::vector<std::unique_ptr<CRVC_ClientProxy>> loaded;
    for (const std::string& file : files) {
        auto proxy = std::make_unique<CRVC_ClientProxy>();
        // A proxy whose Load fails is destroyed here; its destructor unloads whatever was opened.
        if (proxy->Load(file)) {
            loaded.push_back(std::move(proxy));
        }
    }
    // Made only now, after the libraries' own objects: at exit it is destroyed before them, so
    // each library is finalised while it is still whole.
    static std::vector<std::unique_ptr<CRVC_ClientProxy>> libraries(std::move(loaded));
    // Nothing in this file changes the list after this point, so the references handed out stay
    // valid after the lock is released.
    gLibraries = &libraries;
    return libraries.size();
}

const std::vector<std::unique_ptr<CRVC_ClientProxy>>& GetServerClientLibraries() {
    // Returned before any load, so callers can iterate without checking for null.
    static const std::vector<std::unique_ptr<CRVC_ClientProxy>> kNone;
    std::lock_guard<std::mutex> lock(gLibrariesLock);
    return gLibraries != nullptr ? *gLibraries : kNone;
}

CRVC_ClientProxy* GetFirstServerClientLibrary() {
    const auto& libraries = GetServerClientLibraries();
    // The first library in load order, or null when the list is empty.
    return libraries.empty() ? nullptr : libraries.front().get();
}
