#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "station/RVC_Adapter.h"

class CRVC_ClientProxy;
class CServerStateListener;

// The program's one station server session: the connect command replaces the adapter (the old
// one is stopped and closed first), the disconnect command closes its connection. The calls
// come from the user-interface thread; the current adapter may be read from any thread.
class CStationConnection {
public:
    static constexpr const char* kTextNoLibrary = "Невозможно загрузить библиотеку клиента ПЦН";
    // The window where a user gives the server's address and port.
    static constexpr const char* kLoginWindow = "Соединение с сервером";

    enum class Result { kConnected, kNoLibrary, kOpenFailed };

    struct Login {
        std::string host;
        int32_t port = 0;
        std::string user;
        std::string password;
    };

    // Told the adapter that now serves as the server client (null: none) before the old one is
    // destroyed and after a new one is made.
    using AdapterChanged = std::function<void(CRVC_Adapter*)>;

    // The listener (may be null) is not owned and must outlive the connection.
    explicit CStationConnection(CServerStateListener* listener, AdapterChanged changed = {});
    CStationConnection(const CStationConnection&) = delete;
    CStationConnection& operator=(const CStationConnection&) = delete;
    ~CStationConnection();

    // Stops and destroys the current adapter, makes a new one through the library (null: none
    // loaded), starts its event thread and logs in. kOpenFailed keeps the adapter (it may be
    // asked for its error text and reconnects on its own); `errorText` receives the reason of a
    // failure (UTF-8). A successful login refreshes every device state.
    Result Connect(CRVC_ClientProxy* library, const Login& login, std::string& errorText);
    // Closes the current adapter's server connection and refreshes every device state; the
    // adapter stays.
    void Disconnect();
    // Stops and destroys the current adapter.
    void Reset();

    // Whether an adapter exists with a session that reports a connection.
    bool IsConnected() const;
    CRVC_Adapter* GetAdapter() const;

private:
    void SetAdapter(std::unique_ptr<CRVC_Adapter> adapter);

    CServerStateListener* const listener_;
    const AdapterChanged changed_;
    mutable std::mutex lock_;
    std::unique_ptr<CRVC_Adapter> adapter_;
};
