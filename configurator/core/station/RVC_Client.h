#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "channels/LanServerClient.h"
#include "devices/ServerStatusSource.h"

class CRVC_ClientProxy;

// One station server connection: a session of a station client library behind its handle.
// Texts going into the library are converted to windows-1251 and texts coming out of it to
// UTF-8. Calls may come from any thread; the library carries one server request at a time per
// session, which the program keeps by running one job at a time. It is both the LAN channel's
// connection and the device helper's source of server states.
class CRVC_Client : public CLanServerClient, public CServerStatusSource {
public:
    static constexpr size_t kTextBufferSize = 8192;
    // Failure code of the calls below when there is no library or no session.
    static constexpr int kNoSession = -1;

    // The proxy is not owned and must outlive the client.
    explicit CRVC_Client(CRVC_ClientProxy* proxy) : proxy_(proxy) {}
    CRVC_Client(const CRVC_Client&) = delete;
    CRVC_Client& operator=(const CRVC_Client&) = delete;
    // Closes the session (rvc_Close) when there is one.
    ~CRVC_Client() override;

    // A notification of the library's worker thread: notify code and the XML text (UTF-8, empty
    // when there is none). The result is returned to the library, which ignores it.
    virtual int OnServerNotify(int32_t code, const std::string& xml);

    // Connects and logs in (rvc_Open); the library's code (0: connected).
    int Open(const std::string& host, int32_t port, const std::string& user,
             const std::string& password);
    // Closes the server connection (rvc_Close); the session stays and can open again.
    int Close();
    // Whether the session has a connection (rvc_IsConnected gives 0).
    bool IsConnected() override;
    // The library's last error text; empty without a session or when it cannot be read.
    std::string QueryText() override;
    // The server's device record whose Number is `number`, and the object record of a device
    // record's ID, as XML texts (rvc_IOCtrl 6 and 4). 0 and the text, else the library's code.
    int GetDeviceByNumber(int32_t number, std::string& xml);
    int GetObjectByDeviceId(int32_t deviceId, std::string& xml);
    // The same records read into what the server state needs.
    bool GetDeviceByNumber(int32_t number, DeviceRecord& device) override;
    bool GetObjectByDeviceId(int32_t deviceId, ObjectRecord& object) override;
    // The server's transparent request (rvc_IOCtrl 7) with {device ID, packet kind, data}: the
    // library's code; 1 when the data is too large or memory runs out.
    int Transparent(int deviceId, int kind, const uint8_t* data, size_t length, uint8_t* output,
                    size_t outputSize, size_t& written) override;
    // rvc_IOCtrl 16.
    void CancelTransparent() override;
    // rvc_IOCtrl 17.
    void KeepTransparent() override;

    int32_t GetHandle() const { return handle_; }
    CRVC_ClientProxy* GetProxy() const { return proxy_; }

protected:
    // Closes the session once and forgets the handle. A derived class whose notifications use
    // its own members calls it in its destructor: once it returns, no notification runs.
    void CloseSession();

private:
    friend class CRVC_ClientProxy;
    // rvc_Create with this client as the host context; false when the library made no session.
    bool CreateSession();
    int QueryRecord(int32_t code, int32_t key, std::string& xml);
    // An rvc_IOCtrl without input or output, whose result does not matter.
    void CallWithoutData(int32_t code);

    CRVC_ClientProxy* const proxy_;
    std::atomic<int32_t> handle_{-1};
};
