#include "station/StationConnection.h"

#include <utility>

#include "link/SettingsCheck.h"
#include "station/RVC_ClientProxy.h"
#include "station/ServerStateListener.h"

namespace {

// The reason of a login that failed. The library tells why a connection or login failed; a
// login it refuses before trying leaves no text of its own (the text it holds may be that of an
// earlier failure).
std::string DescribeOpenFailure(CRVC_Adapter& adapter, const CStationConnection::Login& login,
                                int result) {
    if (result == RVC_BAD_ARGUMENT) {
        CSettingsCheck settings;
        if (login.host.empty()) {
            settings.Missing("Адрес сервера");
        }
        if (login.port <= 0 || login.port > 0xFFFF) {
            settings.Unusable("Порт сервера");
        }
        if (!settings.Passed()) {
            return settings.Describe(CStationConnection::kLoginWindow);
        }
        return "Недопустимые символы в параметрах соединения с сервером";
    }
    std::string text = adapter.QueryText();
    return text.empty() ? "Невозможно подсоединиться к серверу" : text;
}

}  // namespace

CStationConnection::CStationConnection(CServerStateListener* listener, AdapterChanged changed)
    : listener_(listener), changed_(std::move(changed)) {}

CStationConnection::~CStationConnection() {
    Reset();
}

void CStationConnection::SetAdapter(std::unique_ptr<CRVC_Adapter> adapter) {
    if (changed_) {
        changed_(adapter.get());
    }
    std::unique_ptr<CRVC_Adapter> old;
    {
        std::lock_guard<std::mutex> lock(lock_);
        old = std::exchange(adapter_, std::move(adapter));
    }
    // Destroyed outside the lock: stopping waits for the event thread and the library's
    // notifications, which may ask for the current adapter.
    old.reset();
}

void CStationConnection::Reset() {
    SetAdapter(nullptr);
}

CStationConnection::Result CStationConnection::Connect(CRVC_ClientProxy* library,
                                                       const Login& login, std::string& errorText) {
    errorText.clear();
    // The old adapter goes first: its session may be the one the library hands out again.
    Reset();
    std::unique_ptr<CRVC_Adapter> adapter =
        library != nullptr ? library->CreateAdapter(listener_) : nullptr;
    if (adapter == nullptr) {
        errorText = kTextNoLibrary;
        return Result::kNoLibrary;
    }
    adapter->StartEvents();
    CRVC_Adapter* current = adapter.get();
    SetAdapter(std::move(adapter));
    const int result = current->Open(login.host, login.port, login.user, login.password);
    if (result != RVC_OK) {
        errorText = DescribeOpenFailure(*current, login, result);
        return Result::kOpenFailed;
    }
    if (listener_ != nullptr) {
        listener_->RefreshAllDeviceStates();
    }
    return Result::kConnected;
}

void CStationConnection::Disconnect() {
    if (CRVC_Adapter* adapter = GetAdapter(); adapter != nullptr && adapter->GetHandle() >= 0) {
        adapter->Close();
    }
    if (listener_ != nullptr) {
        listener_->RefreshAllDeviceStates();
    }
}

bool CStationConnection::IsConnected() const {
    CRVC_Adapter* adapter = GetAdapter();
    return adapter != nullptr && adapter->IsConnected();
}

CRVC_Adapter* CStationConnection::GetAdapter() const {
    std::lock_guard<std::mutex> lock(lock_);
    return adapter_.get();
}
