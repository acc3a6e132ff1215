#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RV_ServerClientLib.h"
#include "ServerClientSession.h"
#include "SessionOptions.h"

namespace rvc {

inline constexpr const char* kLibrarySettingsFile = "RV_ServerClientLib.ini";

// The library behind the twelve exports: the session table and the library-wide settings. The
// exports use one process-wide instance; tests make their own with their own options. No
// operation throws.
class CRvcLibrary {
public:
    explicit CRvcLibrary(CSessionOptions options = {});
    CRvcLibrary(const CRvcLibrary&) = delete;
    CRvcLibrary& operator=(const CRvcLibrary&) = delete;
    ~CRvcLibrary();

    // The directory that was current when the library was loaded: rvc_Initialize reads the
    // library settings from there.
    void SetLoadFolder(std::string folder);
    // Options of the sessions created from now on.
    void SetSessionOptions(const CSessionOptions& options);

    int32_t Initialize(RvcHostCallback callback) noexcept;
    void Finalize() noexcept;
    int32_t Create(void* hostContext, int32_t* handle) noexcept;
    int32_t Open(int32_t handle, const char* host, int32_t port, const char* user,
                 const char* password) noexcept;
    int32_t IsConnected(int32_t handle) noexcept;
    int32_t WaitEvent(int32_t handle, uint32_t timeoutMs, int32_t extraEventFd) noexcept;
    int32_t ReadEvent(int32_t handle, char* buffer, int32_t length) noexcept;
    int32_t ResetEventQueue(int32_t handle) noexcept;
    static int32_t GetInfo(char* buffer, int32_t length) noexcept;
    int32_t IOCtrl(int32_t handle, int32_t code, const void* input, int32_t inputLength,
                   void* output, int32_t outputLength, int32_t* written) noexcept;
    int32_t GetLastError(int32_t handle, char* buffer, int32_t length) noexcept;
    int32_t Close(int32_t handle) noexcept;

    // The session behind a handle (tests); null for a bad handle.
    std::shared_ptr<CServerClientSession> Find(int32_t handle);

private:
    std::mutex tableLock_;
    std::vector<std::shared_ptr<CServerClientSession>> sessions_;
    std::atomic<RvcHostCallback> callback_{nullptr};
    CSessionOptions options_;
    std::string loadFolder_;
};

// The instance the exports use.
CRvcLibrary& GetLibrary();

// rvc_IOCtrl on one session, after the handle was checked: 0 or 1.
int32_t RunIoctl(CServerClientSession& session, int32_t code, const void* input,
                 int32_t inputLength, void* output, int32_t outputLength, int32_t* written);

// Sensors in display order: alarm states (4 to 7, 10 to 12, 17) first, then by number; at an
// equal number the sensor received later comes first.
std::vector<std::unique_ptr<CRV_SensorData>> OrderSensors(
    std::vector<std::unique_ptr<CRV_SensorData>> received);

// Copies a whole text and its NUL into a caller's buffer; false (nothing copied) when it does
// not fit.
bool CopyWholeText(const std::string& text, void* buffer, int32_t length);

}  // namespace rvc
