// The twelve exports of RV_ServerClientLib.so. Each forwards to the library object and lets no
// exception out.

#include "RV_ServerClientLib.h"
#include "RvcLibrary.h"
#include "base/FileHelpers.h"

// extern "C" keeps the names unmangled, and default visibility keeps them exported even when the
// build hides other symbols.
#define RVC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// rvc_Initialize reads its settings from the directory that was current when the library was
// loaded.
const bool gLoadFolderKept = [] {
    // Runs during static initialisation, when the library is loaded, so the current folder
    // recorded is the one at load time; an exception here is swallowed, so loading never fails
    // because of it.
    try {
        rvc::GetLibrary().SetLoadFolder(GetCurrentFolder());
    } catch (...) {
    }
    // The value is not used; the lambda runs only for its side effect.
    return true;
}();

template <class Call>
auto Guarded(decltype(std::declval<Call>()()) failure, Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

}  // namespace

RVC_EXPORT int32_t rvc_Initialize(RvcHostCallback callback) {
    // 0 is the failure result here, matching what Initialize itself returns when the settings
    // cannot be read.
    return Guarded(0, [&] { return rvc::GetLibrary().Initialize(callback); });
}

RVC_EXPORT void rvc_Finalize(void) {
    // There is no result to return, so a plain try/catch stands in for Guarded.
    try {
        rvc::GetLibrary().Finalize();
    } catch (...) {
    }
}

RVC_EXPORT int32_t rvc_Create(void* hostContext, int32_t* handle) {
    return Guarded(RVC_FAILED, [&] { return rvc::GetLibrary().Create(hostContext, handle); });
}

RVC_EXPORT int32_t rvc_Open(int32_t handle, const char* host, int32_t port, const char* user,
                            const char* password) {
    return Guarded(RVC_NOT_CONNECTED,
                   [&] { return rvc::GetLibrary().Open(handle, host, port, user, password); });
}

RVC_EXPORT int32_t rvc_IsConnected(int32_t handle) {
    return Guarded(RVC_NOT_CONNECTED, [&] { return rvc::GetLibrary().IsConnected(handle); });
}

RVC_EXPORT int32_t rvc_WaitEvent(int32_t handle, uint32_t timeoutMs, int32_t extraEventFd) {
    // An exception reports a timeout rather than an error, so a caller simply waits again.
    return Guarded(RVC_TIMEOUT,
                   [&] { return rvc::GetLibrary().WaitEvent(handle, timeoutMs, extraEventFd); });
}

RVC_EXPORT int32_t rvc_ReadEvent(int32_t handle, char* buffer, int32_t length) {
    return Guarded(RVC_NO_EVENT,
                   [&] { return rvc::GetLibrary().ReadEvent(handle, buffer, length); });
}

RVC_EXPORT int32_t rvc_ResetEventQueue(int32_t handle) {
    return Guarded(RVC_FAILED, [&] { return rvc::GetLibrary().ResetEventQueue(handle); });
}

RVC_EXPORT int32_t rvc_GetInfo(char* buffer, int32_t length) {
    // The only export that takes no handle; it calls the static method and never touches the
    // session table.
    return Guarded(RVC_FAILED, [&] { return rvc::CRvcLibrary::GetInfo(buffer, length); });
}

RVC_EXPORT int32_t rvc_IOCtrl(int32_t handle, int32_t code, const void* input, int32_t inputLength,
                              void* output, int32_t outputLength, int32_t* written) {
    return Guarded(RVC_FAILED, [&] {
        return rvc::GetLibrary().IOCtrl(handle, code, input, inputLength, output, outputLength,
                                        written);
    });
}

RVC_EXPORT int32_t rvc_GetLastError(int32_t handle, char* buffer, int32_t length) {
    // The error text is copied by the library object itself, which also checks the buffer length.
    return Guarded(RVC_FAILED,
                   [&] { return rvc::GetLibrary().GetLastError(handle, buffer, length); });
}

RVC_EXPORT int32_t rvc_Close(int32_t handle) {
    return Guarded(RVC_FAILED, [&] { return rvc::GetLibrary().Close(handle); });
}
