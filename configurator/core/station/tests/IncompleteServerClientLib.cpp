// A station client library that lacks rvc_IOCtrl, for the loader to refuse. rvc_Finalize
// appends a line to the file named by IRVAK_TEST_FINALIZE_MARKER, so a test sees that it ran.

#include <cstdio>
#include <cstdlib>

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

STUB_EXPORT int32_t rvc_GetInfo(char*, int32_t) {
    return RVC_FAILED;
}

STUB_EXPORT int32_t rvc_GetLastError(int32_t, char*, int32_t) {
    return RVC_OK;
}

STUB_EXPORT int32_t rvc_Close(int32_t) {
    return RVC_OK;
}
