/*
 * Wraps one session of the station client library, reached through the proxy's function table,
 * behind an atomic handle. CreateSession makes the handle, and CloseSession swaps it to -1 and
 * closes it once. Every other call reads the handle once into a local, and returns kNoSession or
 * does nothing when it is negative or there is no proxy. Record queries send a 4-byte key and
 * parse the XML answer, and Transparent packs the device ID, the kind and the data into one input.
 */
#include "station/RVC_Client.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/Cp1251.h"
#include "station/RVC_ClientProxy.h"
#include "station/ServerRecords.h"
#include "station/ServerText.h"

CRVC_Client::~CRVC_Client() {
    CloseSession();
}

bool CRVC_Client::CreateSession() {
    int32_t handle = -1;
    // The host context is the client as the callback sees it.
    if (proxy_->Functions().create(static_cast<CRVC_Client*>(this), &handle) != RVC_OK ||
        handle < 0) {
        return false;
    }
    handle_ = handle;
    return true;
}

void CRVC_Client::CloseSession() {
    // exchange lets only one caller see the handle, so it is closed once even when a derived
    // destructor and this class's destructor both call here.
    const int32_t handle = handle_.exchange(-1);
    if (handle >= 0 && proxy_ != nullptr) {
        proxy_->Functions().close(handle);
    }
}

int CRVC_Client::OnServerNotify(int32_t, const std::string&) {
    return 0;
}

int CRVC_Client::Open(const std::string& host, int32_t port, const std::string& user,
                      const std::string& password) {
    // Read once, so the check and the library call use the same value even if CloseSession runs
    // meanwhile.
    const int32_t handle = handle_;
    if (proxy_ == nullptr || handle < 0) {
        return kNoSession;
    }
    // The password is copied into secret and overwritten with zeros after the call; the host and
    // user conversions live until the end of the call's statement.
    std::string secret = Utf8ToCp1251(password);
    const int result = proxy_->Functions().open(handle, Utf8ToCp1251(host).c_str(), port,
                                                Utf8ToCp1251(user).c_str(), secret.c_str());
    std::fill(secret.begin(), secret.end(), '\0');
    return result;
}

// Unlike CloseSession, the handle stays, so Open can use the session again.
int CRVC_Client::Close() {
    const int32_t handle = handle_;
    if (proxy_ == nullptr || handle < 0) {
        return kNoSession;
    }
    return proxy_->Functions().close(handle);
}

bool CRVC_Client::IsConnected() {
    const int32_t handle = handle_;
    return proxy_ != nullptr && handle >= 0 && proxy_->Functions().isConnected(handle) == RVC_OK;
}

std::string CRVC_Client::QueryText() {
    const int32_t handle = handle_;
    if (proxy_ == nullptr || handle < 0) {
        return {};
    }
    std::vector<char> buffer(kTextBufferSize, '\0');
    if (proxy_->Functions().getLastError(handle, buffer.data(),
                                         static_cast<int32_t>(buffer.size())) != RVC_OK) {
        return {};
    }
    return Cp1251ToUtf8(TextInBuffer(buffer));
}

int CRVC_Client::QueryRecord(int32_t code, int32_t key, std::string& xml) {
    const int32_t handle = handle_;
    if (proxy_ == nullptr || handle < 0) {
        return kNoSession;
    }
    CByteBuffer input;
    // The key goes in as one 4-byte unsigned value; the answer is read into an 8192-byte buffer,
    // and xml changes only on RVC_OK.
    input.AppendU32(static_cast<uint32_t>(key));
    std::vector<char> output(kTextBufferSize, '\0');
    const int result = proxy_->Functions().ioctl(
        handle, code, input.GetData(), static_cast<int32_t>(input.GetLength()), output.data(),
        static_cast<int32_t>(output.size()), nullptr);
    if (result == RVC_OK) {
        xml = ServerXmlToUtf8(TextInBuffer(output));
    }
    return result;
}

int CRVC_Client::GetDeviceByNumber(int32_t number, std::string& xml) {
    return QueryRecord(RVC_IOCTL_DEVICE_BY_NUMBER, number, xml);
}

int CRVC_Client::GetObjectByDeviceId(int32_t deviceId, std::string& xml) {
    return QueryRecord(RVC_IOCTL_OBJECT_BY_DEVICE_ID, deviceId, xml);
}

bool CRVC_Client::GetDeviceByNumber(int32_t number, DeviceRecord& device) {
    std::string xml;
    CRV_DeviceData record;
    if (GetDeviceByNumber(number, xml) != RVC_OK || !record.LoadFromServerText(xml)) {
        return false;
    }
    // Only the record's ID is taken over.
    device.id = static_cast<int32_t>(record.id);
    return true;
}

bool CRVC_Client::GetObjectByDeviceId(int32_t deviceId, ObjectRecord& object) {
    std::string xml;
    CRV_ObjectData record;
    if (GetObjectByDeviceId(deviceId, xml) != RVC_OK || !record.LoadFromServerText(xml)) {
        return false;
    }
    object.settings = record.settings;
    object.state = record.state;
    return true;
}

void CRVC_Client::CancelTransparent() {
    CallWithoutData(RVC_IOCTL_CANCEL_TRANSPARENT);
}

void CRVC_Client::KeepTransparent() {
    CallWithoutData(RVC_IOCTL_KEEP_TRANSPARENT);
}

void CRVC_Client::CallWithoutData(int32_t code) {
    const int32_t handle = handle_;
    if (proxy_ != nullptr && handle >= 0) {
        proxy_->Functions().ioctl(handle, code, nullptr, 0, nullptr, 0, nullptr);
    }
}

int CRVC_Client::Transparent(int deviceId, int kind, const uint8_t* data, size_t length,
                             uint8_t* output, size_t outputSize, size_t& written) {
    written = 0;
    const int32_t handle = handle_;
    if (proxy_ == nullptr || handle < 0) {
        return kNoSession;
    }
    // The input is 8 bytes of device ID and kind plus the data, so data of up to INT32_MAX - 8
    // bytes keeps the input length within int32_t. Null data is accepted only with length 0.
    if (length > static_cast<size_t>(INT32_MAX) - 8 || (data == nullptr && length > 0)) {
        return RVC_FAILED;
    }
    CByteBuffer input;
    if (!input.AppendU32(static_cast<uint32_t>(deviceId)) ||
        !input.AppendU32(static_cast<uint32_t>(kind)) || !input.AppendBytes(data, length)) {
        return RVC_FAILED;  // out of memory
    }
    int32_t count = 0;
    // An output size above INT32_MAX is passed as INT32_MAX.
    const auto outputLength = static_cast<int32_t>(std::min<size_t>(outputSize, INT32_MAX));
    const int result = proxy_->Functions().ioctl(handle, RVC_IOCTL_TRANSPARENT, input.GetData(),
                                                 static_cast<int32_t>(input.GetLength()), output,
                                                 outputLength, &count);
    if (result == RVC_OK) {
        // A negative count gives 0 and one above outputSize gives outputSize, so written never
        // exceeds the caller's buffer.
        written = std::min(static_cast<size_t>(std::max(count, 0)), outputSize);
    }
    return result;
}
