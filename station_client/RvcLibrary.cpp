/*
 * Implements the library object behind the C exports: a table of sessions whose index is the
 * handle, guarded by tableLock_. Create reuses the first slot whose session is no longer open
 * before appending a new one, and every other call looks the handle up with Find, which returns a
 * shared_ptr copy so the session stays alive after the lock is released. Initialize stores the
 * host callback that Create later passes to each new session, so it is meant to run first. Every
 * method catches all exceptions and maps them to a status code.
 */
#include "RvcLibrary.h"

#include <cstring>

#include "XmlRender.h"
#include "base/Config.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"

namespace rvc {

namespace {

bool HoldsLineBreak(const char* text) {
    return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

bool CopyWholeText(const std::string& text, void* buffer, int32_t length) {
    // Copies all or nothing: a 5-character text needs length 6 for its terminator, and anything
    // shorter fails with the buffer untouched.
    if (buffer == nullptr || length < 1 || text.size() + 1 > static_cast<size_t>(length)) {
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CRvcLibrary::CRvcLibrary(CSessionOptions options)
    : options_(std::move(options)), loadFolder_(GetCurrentFolder()) {}

CRvcLibrary::~CRvcLibrary() {
    Finalize();
}

void CRvcLibrary::SetLoadFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(tableLock_);
    // Read by Initialize under the same lock, so a setter on another thread cannot tear the
    // string.
    loadFolder_ = std::move(folder);
}

void CRvcLibrary::SetSessionOptions(const CSessionOptions& options) {
    std::lock_guard<std::mutex> lock(tableLock_);
    // Only sessions created afterwards get these options; a reused slot keeps the options it was
    // created with.
    options_ = options;
}

std::shared_ptr<CServerClientSession> CRvcLibrary::Find(int32_t handle) {
    std::lock_guard<std::mutex> lock(tableLock_);
    // Negative handles and handles past the table end both return null, which callers report as
    // RVC_BAD_HANDLE.
    if (handle < 0 || static_cast<size_t>(handle) >= sessions_.size()) {
        return nullptr;
    }
    return sessions_[static_cast<size_t>(handle)];
}

int32_t CRvcLibrary::Initialize(RvcHostCallback callback) noexcept {
    try {
        // Stored even when the settings file cannot be read, so Create works either way.
        callback_ = callback;
        std::string folder;
        {
            std::lock_guard<std::mutex> lock(tableLock_);
            folder = loadFolder_;
        }
        // The library-wide settings are read only to report whether the file is there.
        CConfig settings(kLibrarySettingsFile);
        settings.SetFolder(folder);
        // 1 when the settings file was read, 0 otherwise.
        return settings.Read() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void CRvcLibrary::Finalize() noexcept {
    try {
        std::vector<std::shared_ptr<CServerClientSession>> sessions;
        {
            std::lock_guard<std::mutex> lock(tableLock_);
            // The table is taken out under the lock and the sessions are shut down after it is
            // released, so Shutdown never runs with tableLock_ held; afterwards every handle is
            // unknown to Find.
            sessions.swap(sessions_);
        }
        for (auto& session : sessions) {
            // Callers still holding a shared_ptr from Find keep their session alive until they
            // finish.
            session->Shutdown();
        }
    } catch (...) {
    }
}

int32_t CRvcLibrary::Create(void* hostContext, int32_t* handle) noexcept {
    try {
        std::lock_guard<std::mutex> lock(tableLock_);
        size_t index = 0;
        // The lowest free index is reused, so handles stay small and closed slots are refilled
        // before the table grows.
        for (; index < sessions_.size(); ++index) {
            if (!sessions_[index]->IsOpen()) {
                // Reuse receives only the new host context; the callback and options stay as they
                // were when the slot was created.
                sessions_[index]->Reuse(hostContext);
                break;
            }
        }
        if (index == sessions_.size()) {
            // Handles are int32_t, so the table cannot grow past INT32_MAX entries.
            if (sessions_.size() >= static_cast<size_t>(INT32_MAX)) {
                return RVC_FAILED;
            }
            sessions_.push_back(std::make_shared<CServerClientSession>(
                kLoginNumber, callback_.load(), hostContext, options_));
        }
        // A null handle pointer still creates or reuses a session, but the caller has no way to
        // reach it.
        if (handle != nullptr) {
            *handle = static_cast<int32_t>(index);
        }
        return RVC_OK;
    } catch (...) {
        return RVC_FAILED;
    }
}

int32_t CRvcLibrary::Open(int32_t handle, const char* host, int32_t port, const char* user,
                          const char* password) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        // A user name or password holding a line break would shift the lines of the login, and
        // a host or user name holding one would add lines to the settings file.
        if (host == nullptr || host[0] == '\0' || port <= 0 || port > 65535 ||
            HoldsLineBreak(host) || HoldsLineBreak(user) || HoldsLineBreak(password)) {
            return RVC_BAD_ARGUMENT;
        }
        // A null user is passed as an empty name, while a null password is passed on as it is.
        return session->Open(host, port, user != nullptr ? user : "", password) ? RVC_OK
                                                                                : RVC_NOT_CONNECTED;
    } catch (...) {
        return RVC_NOT_CONNECTED;
    }
}

int32_t CRvcLibrary::IsConnected(int32_t handle) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        // Connected from the TCP connect on, also while the login is still under way.
        return session->Connection().IsSocketOpen() ? RVC_OK : RVC_NOT_CONNECTED;
    } catch (...) {
        return RVC_NOT_CONNECTED;
    }
}

int32_t CRvcLibrary::WaitEvent(int32_t handle, uint32_t timeoutMs, int32_t extraEventFd) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        return session->WaitEvent(timeoutMs, extraEventFd);
    } catch (...) {
        return RVC_TIMEOUT;
    }
}

int32_t CRvcLibrary::ReadEvent(int32_t handle, char* buffer, int32_t length) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        // A zero length is a bad argument, while a negative one reports no event.
        if (buffer == nullptr || length == 0) {
            return RVC_BAD_ARGUMENT;
        }
        if (length < 0) {
            return RVC_NO_EVENT;  // nothing is taken
        }
        return session->ReadEvent(buffer, static_cast<size_t>(length));
    } catch (...) {
        return RVC_NO_EVENT;
    }
}

int32_t CRvcLibrary::ResetEventQueue(int32_t handle) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        session->ClearEvents();
        return RVC_OK;
    } catch (...) {
        return RVC_FAILED;
    }
}

int32_t CRvcLibrary::GetInfo(char* buffer, int32_t length) noexcept {
    try {
        if (buffer == nullptr || length <= 0) {
            return RVC_FAILED;
        }
        CRV_InfoData info;
        info.Name = "RV.Server.Client";
        // The description is converted from UTF-8 to windows-1251, the encoding every record
        // string holds.
        info.Description = Utf8ToCp1251("Клиент сервера ПЦН");
        char version[16];
        // The buffer of 16 characters easily holds the short "major.minor" text.
        std::snprintf(version, sizeof(version), "%d.%d", 4, 6);
        info.Version = version;
        const std::string text = RenderRecord(info);
        // An empty rendering or a buffer too small for the whole text both give RVC_FAILED.
        return !text.empty() && CopyWholeText(text, buffer, length) ? RVC_OK : RVC_FAILED;
    } catch (...) {
        return RVC_FAILED;
    }
}

int32_t CRvcLibrary::IOCtrl(int32_t handle, int32_t code, const void* input, int32_t inputLength,
                            void* output, int32_t outputLength, int32_t* written) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        // All control codes are handled by RunIoctl on the session found here.
        return RunIoctl(*session, code, input, inputLength, output, outputLength, written);
    } catch (...) {
        return RVC_FAILED;
    }
}

int32_t CRvcLibrary::GetLastError(int32_t handle, char* buffer, int32_t length) noexcept {
    try {
        if (buffer == nullptr || length < 1) {
            return RVC_BAD_ARGUMENT;
        }
        auto session = Find(handle);
        if (session == nullptr) {
            // This one call returns RVC_OK for an unknown handle.
            return RVC_OK;  // a bad handle leaves the buffer untouched
        }
        const std::string text = session->GetLastErrorCp1251();
        // The text is cut to fit rather than refused: with length 4, "timeout" becomes "tim"
        // followed by the terminator.
        const size_t count = std::min(text.size(), static_cast<size_t>(length) - 1);
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
        return RVC_OK;
    } catch (...) {
        return RVC_FAILED;
    }
}

int32_t CRvcLibrary::Close(int32_t handle) noexcept {
    try {
        auto session = Find(handle);
        if (session == nullptr) {
            return RVC_BAD_HANDLE;
        }
        // The session stays in the table under its handle, so later calls on that handle still
        // find it.
        session->Close();
        return RVC_OK;
    } catch (...) {
        return RVC_FAILED;
    }
}

CRvcLibrary& GetLibrary() {
    // A function-local static is created on the first call, which the load-time initialiser in the
    // exports makes; its destructor runs Finalize when the library is unloaded.
    static CRvcLibrary library;
    return library;
}

}  // namespace rvc
