// A station client library that lacks rvc_IOCtrl, for the loader to refuse. rvc_Finalize
// appends a line to the file named by IRVAK_TEST_FINALIZE_MARKER, so a test sees that it ran.
// Built with IRVAK_STUB_COMPLETE it has all twelve functions: it loads and offers version 4.2,
// but makes no session (rvc_Create fails).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RV_ServerClientLib.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT int32_t rvc_Initialize(RvcHostCallback) {
    return 0;
}

STUB_EXPORT void rvc_Finalize(void) {
    if (const char* marker = std::getenv("IRVAK_TEST_FINALIZE_MARKER")) {
        if (FILE* file = std::fopen(marker, "a")) {
            std::fputs("rvc_Finalize\n", file);
            std::fclose(file);
        }
    }
}

STUB_EXPORT int32_t rvc_Create(void*, int32_t*) {
    return RVC_FAILED;
}

STUB_EXPORT int32_t rvc_Open(int32_t, const char*, int32_t, const char*, const char*) {
    return RVC_NOT_CONNECTED;
}

STUB_EXPORT int32_t rvc_IsConnected(int32_t) {
    return RVC_NOT_CONNECTED;
}

STUB_EXPORT int32_t rvc_WaitEvent(int32_t, uint32_t, int32_t) {
    return RVC_TIMEOUT;
}

STUB_EXPORT int32_t rvc_ReadEvent(int32_t, char*, int32_t) {
    return RVC_NO_EVENT;
}

STUB_EXPORT int32_t rvc_ResetEventQueue(int32_t) {
    return RVC_OK;
}

#ifdef IRVAK_STUB_COMPLETE
STUB_EXPORT int32_t rvc_IOCtrl(int32_t, int32_t, const void*, int32_t, void*, int32_t, int32_t*) {
    return RVC_BAD_HANDLE;
}

STUB_EXPORT int32_t rvc_GetInfo(char* buffer, int32_t length) {
    const char text[] = "<infolist><info><var name=\"Version\">4.2</var></info></infolist>";
    if (buffer == nullptr || length < static_cast<int32_t>(sizeof text)) {
        return RVC_FAILED;
    }
    std::memcpy(buffer, text, sizeof text);
    return RVC_OK;
}
#else
STUB_EXPORT int32_t rvc_GetInfo(char*, int32_t) {
    return RVC_FAILED;
}
#endif

STUB_EXPORT int32_t rvc_GetLastError(int32_t, char*, int32_t) {
    return RVC_OK;
}

STUB_EXPORT int32_t rvc_Close(int32_t) {
    return RVC_OK;
}
