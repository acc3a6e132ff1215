#pragma once

// The C interface of the station server client library RV_ServerClientLib.so. A host loads the
// library with dlopen and binds these twelve names with dlsym. Every text crossing this
// interface is windows-1251; every buffer belongs to the caller and is only copied into.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of the exports.
enum RvcResult {
    RVC_OK = 0,
    RVC_FAILED = 1,
    RVC_BAD_ARGUMENT = 2,
    RVC_TIMEOUT = 3,
    RVC_NOT_CONNECTED = 4,
    RVC_NO_EVENT = 6,
    RVC_EXTRA_EVENT = 7,
    RVC_BAD_HANDLE = 8,
};

// Notify codes of the host callback. A host ignores the codes it does not know.
enum RvcNotifyCode {
    RVC_NOTIFY_OBJECT_ADDED = 0,
    RVC_NOTIFY_OBJECT_DELETED = 1,
    RVC_NOTIFY_OBJECT_CHANGED = 2,
    RVC_NOTIFY_PIN_ADDED = 3,
    RVC_NOTIFY_PIN_DELETED = 4,
    RVC_NOTIFY_PIN_CHANGED = 5,
    RVC_NOTIFY_PLAIN_ADDED = 6,
    RVC_NOTIFY_PLAIN_DELETED = 7,
    RVC_NOTIFY_PLAIN_CHANGED = 8,
    RVC_NOTIFY_DEVICE_ADDED = 9,
    RVC_NOTIFY_DEVICE_DELETED = 10,
    RVC_NOTIFY_DEVICE_CHANGED = 11,
    RVC_NOTIFY_OBJECT_GROUP_ADDED = 12,
    RVC_NOTIFY_OBJECT_GROUP_DELETED = 13,
    RVC_NOTIFY_OBJECT_GROUP_CHANGED = 14,
    RVC_NOTIFY_OBJECT_MOVED = 15,
    // No text. Events or pushes were dropped because the host fell too far behind: what they
    // told is lost, so every state the host shows must be read again.
    RVC_NOTIFY_EVENTS_DROPPED = 16,
    // No text. The open session lost its server connection without rvc_Close: the server closed
    // it, its data could not be read or the server stopped answering. rvc_IsConnected now gives
    // 4, and what the host shows of the server is out of date. The session goes on logging in
    // again after each idle wait.
    RVC_NOTIFY_CONNECTION_LOST = 17,
    // No text. The session logged in again by itself and loaded its caches afresh: every state
    // the host shows must be read again.
    RVC_NOTIFY_CONNECTION_RESTORED = 18,
};

// Codes of rvc_IOCtrl.
enum RvcIoctlCode {
    RVC_IOCTL_OBJECT_IDS = 0,
    RVC_IOCTL_DEVICE_IDS = 1,
    RVC_IOCTL_OBJECT_BY_ID = 2,
    RVC_IOCTL_OBJECT_BY_NUMBER = 3,
    RVC_IOCTL_OBJECT_BY_DEVICE_ID = 4,
    RVC_IOCTL_DEVICE_BY_ID = 5,
    RVC_IOCTL_DEVICE_BY_NUMBER = 6,
    RVC_IOCTL_TRANSPARENT = 7,
    RVC_IOCTL_SENSORS = 8,
    RVC_IOCTL_CLIENTS = 9,
    RVC_IOCTL_PINS = 10,
    RVC_IOCTL_SCHEDULES = 11,
    RVC_IOCTL_LOGIN_ANSWER = 12,
    RVC_IOCTL_IMAGES = 13,
    RVC_IOCTL_OBJECT_GROUP_IDS = 14,
    RVC_IOCTL_OBJECT_GROUP_BY_ID = 15,
    // No input or output. Ends a transparent request (code 7) of the session that waits for its
    // answer as its time running out would. When none waits, the session's next transparent
    // request fails so at once, unsent, unless code 17 comes first. Called from another thread
    // than the one that waits.
    RVC_IOCTL_CANCEL_TRANSPARENT = 16,
    // No input or output. Forgets a cancel (code 16) that no transparent request has taken yet.
    RVC_IOCTL_KEEP_TRANSPARENT = 17,
};

// Called on a session's worker thread: host context, notify code, XML text or null, its length
// without the NUL (0 for null), then three zeros. The text is valid only during the call; the
// result is ignored.
typedef int32_t (*RvcHostCallback)(void* hostContext, int32_t notifyCode, const char* xml,
                                   int32_t xmlLength, int32_t reserved1, int32_t reserved2,
                                   int32_t reserved3);

// Waits without limit in rvc_WaitEvent.
#define RVC_INFINITE 0xFFFFFFFFu

int32_t rvc_Initialize(RvcHostCallback callback);
void rvc_Finalize(void);
int32_t rvc_Create(void* hostContext, int32_t* handle);
int32_t rvc_Open(int32_t handle, const char* host, int32_t port, const char* user,
                 const char* password);
int32_t rvc_IsConnected(int32_t handle);
// extraEventFd: a descriptor that becomes readable when the caller's event is signalled (an
// eventfd), or -1 for none.
int32_t rvc_WaitEvent(int32_t handle, uint32_t timeoutMs, int32_t extraEventFd);
int32_t rvc_ReadEvent(int32_t handle, char* buffer, int32_t length);
int32_t rvc_ResetEventQueue(int32_t handle);
int32_t rvc_GetInfo(char* buffer, int32_t length);
int32_t rvc_IOCtrl(int32_t handle, int32_t code, const void* input, int32_t inputLength,
                   void* output, int32_t outputLength, int32_t* written);
int32_t rvc_GetLastError(int32_t handle, char* buffer, int32_t length);
int32_t rvc_Close(int32_t handle);

// Function pointer types for binding by name.
typedef int32_t (*RvcInitializeFn)(RvcHostCallback);
typedef void (*RvcFinalizeFn)(void);
typedef int32_t (*RvcCreateFn)(void*, int32_t*);
typedef int32_t (*RvcOpenFn)(int32_t, const char*, int32_t, const char*, const char*);
typedef int32_t (*RvcIsConnectedFn)(int32_t);
typedef int32_t (*RvcWaitEventFn)(int32_t, uint32_t, int32_t);
typedef int32_t (*RvcReadEventFn)(int32_t, char*, int32_t);
typedef int32_t (*RvcResetEventQueueFn)(int32_t);
typedef int32_t (*RvcGetInfoFn)(char*, int32_t);
typedef int32_t (*RvcIOCtrlFn)(int32_t, int32_t, const void*, int32_t, void*, int32_t, int32_t*);
typedef int32_t (*RvcGetLastErrorFn)(int32_t, char*, int32_t);
typedef int32_t (*RvcCloseFn)(int32_t);

#ifdef __cplusplus
}
#endif
