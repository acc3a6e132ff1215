/*
 * Carries out the codes of rvc_IOCtrl for one session. RunIoctl first refuses negative lengths and
 * null buffers that come with a positive length. It then does one of four things: answers from the
 * connection's caches (id lists as little-endian words, one record as XML), sends a request whose
 * answer is rendered as an XML list, passes a transparent request's bytes through, or sets or
 * forgets a transparent cancel. List requests go through ObjectList, which puts sensor answers
 * through OrderSensors before rendering. Each failure, of input, request or output, comes back as
 * RVC_FAILED.
 */
#include <algorithm>
#include <cstring>

#include "RvcLibrary.h"
#include "XmlRender.h"
#include "base/Cp1251.h"

namespace rvc {

namespace {

// The first word of the input; `exact` asks for an input of exactly 4 bytes.
bool InputWord(const void* input, int32_t inputLength, bool exact, uint32_t& word) {
    // With exact set the input must be one word; otherwise only its first four bytes are read and
    // the rest is ignored.
    if (input == nullptr || (exact ? inputLength != 4 : inputLength < 4)) {
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(input);
    word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return true;
}

int32_t XmlResult(const std::string& text, void* output, int32_t outputLength) {
    // An empty text is what rendering gives when the document cannot be built, so it fails here
    // instead of being copied.
    return !text.empty() && CopyWholeText(text, output, outputLength) ? RVC_OK : RVC_FAILED;
}

template <class T>
int32_t RecordResult(const std::unique_ptr<T>& record, void* output, int32_t outputLength) {
    return record != nullptr ? XmlResult(RenderRecord(*record), output, outputLength) : RVC_FAILED;
}

int32_t IdList(const std::vector<uint32_t>& ids, void* output, int32_t outputLength,
               int32_t* written) {
    const size_t bytes = ids.size() * 4;
    // A null output fails even for an empty list, where no byte is needed; outputLength is not
    // negative here, as RunIoctl checks it first.
    if (output == nullptr || static_cast<size_t>(outputLength) < bytes) {
        return RVC_FAILED;
    }
    auto* out = static_cast<uint8_t*>(output);
    for (uint32_t id : ids) {
        *out++ = static_cast<uint8_t>(id);
        *out++ = static_cast<uint8_t>(id >> 8);
        *out++ = static_cast<uint8_t>(id >> 16);
        *out++ = static_cast<uint8_t>(id >> 24);
    }
    if (written != nullptr) {
        *written = static_cast<int32_t>(bytes);
    }
    return RVC_OK;
}

bool SensorSortsBefore(const CRV_SensorData& a, const CRV_SensorData& b) {
    auto alarm = [](uint32_t state) {
        switch (state) {
            case 4:
            case 5:
            case 6:
            case 7:
            case 10:
            case 11:
            case 12:
            case 17:
                return true;
            default:
                return false;
        }
    };
    // Records whose state is one of the listed values come before all others; within each side the
    // numbers decide.
    if (alarm(a.State) != alarm(b.State)) {
        return alarm(a.State);
    }
    // Numbers compare as signed 32-bit values, so 0xFFFFFFFF counts as -1 and sorts before 0.
    return static_cast<int32_t>(a.Number) < static_cast<int32_t>(b.Number);
}

}  // namespace

std::vector<std::unique_ptr<CRV_SensorData>> OrderSensors(
    std::vector<std::unique_ptr<CRV_SensorData>> received) {
    std::vector<std::unique_ptr<CRV_SensorData>> ordered;
    for (auto& sensor : received) {
        // Each sensor is inserted before the first placed one that does not sort before it, so
        // sensors that compare equal end up in the reverse of their received order: A then B with
        // the same alarm side and number give B, A.
        auto at = std::find_if(ordered.begin(), ordered.end(), [&](const auto& placed) {
            return !SensorSortsBefore(*placed, *sensor);
        });
        ordered.insert(at, std::move(sensor));
    }
    return ordered;
}

namespace {

// Request of an object's list: sends the request and renders the records of the answer.
template <class T>
int32_t ObjectList(CServerClientSession& session, uint32_t request, const CByteBuffer& body,
                   const char* kind, void* output, int32_t outputLength, int32_t* written,
                   bool reportLength) {
    CByteBuffer answer;
    // A failed request ends the call before anything is written to output or written.
    if (!session.Connection().SendRequest(request, &body, &answer,
                                          session.Options().requestTimeoutMs)) {
        return RVC_FAILED;
    }
    auto records = LoadRecords<T>(answer);
    std::string text;
    if constexpr (std::is_same_v<T, CRV_SensorData>) {
        text = RenderRecords(kind, OrderSensors(std::move(records)));
    } else {
        text = RenderRecords(kind, records);
    }
    // Only image lists report a length, counting a NUL after the text; it is set before the copy,
    // so it holds that length even when XmlResult fails.
    if (reportLength && written != nullptr && !text.empty()) {
        *written = static_cast<int32_t>(text.size() + 1);
    }
    return XmlResult(text, output, outputLength);
}

}  // namespace

int32_t RunIoctl(CServerClientSession& session, int32_t code, const void* input,
                 int32_t inputLength, void* output, int32_t outputLength, int32_t* written) {
    // After this check a positive length always comes with a non-null pointer, which the cases
    // below rely on.
    if (inputLength < 0 || outputLength < 0 || (input == nullptr && inputLength > 0) ||
        (output == nullptr && outputLength > 0)) {
        return RVC_FAILED;
    }
    CServerConnection& c = session.Connection();
    uint32_t key = 0;
    switch (code) {
        case RVC_IOCTL_OBJECT_IDS:
            return IdList(c.objects.Collect([](const CRV_ObjectData& o) { return o.ID; }), output,
                          outputLength, written);
        case RVC_IOCTL_DEVICE_IDS:
            return IdList(c.devices.Collect([](const CRV_DeviceData& d) { return d.ID; }), output,
                          outputLength, written);
        case RVC_IOCTL_OBJECT_GROUP_IDS:
            return IdList(c.objectGroups.Collect([](const CRV_ObjectGroupData& g) { return g.ID; }),
                          output, outputLength, written);
        case RVC_IOCTL_OBJECT_BY_ID:
        case RVC_IOCTL_OBJECT_BY_NUMBER:
        case RVC_IOCTL_OBJECT_BY_DEVICE_ID: {
            // Lookups by ID and by number take exactly one word; a lookup by device ID takes any
            // input of at least four bytes.
            if (!InputWord(input, inputLength, code != RVC_IOCTL_OBJECT_BY_DEVICE_ID, key)) {
                return RVC_FAILED;
            }
            // The lambda picks the field to compare by code, so one search serves all three codes;
            // no match gives null and so RVC_FAILED.
            auto object = c.objects.FindCopy([code, key](const CRV_ObjectData& o) {
                return (code == RVC_IOCTL_OBJECT_BY_ID       ? o.ID
                        : code == RVC_IOCTL_OBJECT_BY_NUMBER ? o.Number
                                                             : o.DeviceID) == key;
            });
            return RecordResult(object, output, outputLength);
        }
        case RVC_IOCTL_DEVICE_BY_ID:
        case RVC_IOCTL_DEVICE_BY_NUMBER: {
            if (!InputWord(input, inputLength, true, key)) {
                return RVC_FAILED;
            }
            auto device = c.devices.FindCopy([code, key](const CRV_DeviceData& d) {
                return (code == RVC_IOCTL_DEVICE_BY_ID ? d.ID : d.Number) == key;
            });
            return RecordResult(device, output, outputLength);
        }
        case RVC_IOCTL_OBJECT_GROUP_BY_ID: {
            if (!InputWord(input, inputLength, true, key)) {
                return RVC_FAILED;
            }
            auto group = c.objectGroups.FindCopy(
                [key](const CRV_ObjectGroupData& g) { return g.ID == key; });
            return RecordResult(group, output, outputLength);
        }
        // Both codes return RVC_OK whether or not a transparent request is waiting or a cancel is
        // pending.
        case RVC_IOCTL_CANCEL_TRANSPARENT:
            c.CancelRequest(kRequestTransparent);
            return RVC_OK;
        case RVC_IOCTL_KEEP_TRANSPARENT:
            c.ForgetCancel(kRequestTransparent);
            return RVC_OK;
        case RVC_IOCTL_TRANSPARENT: {
            if (input == nullptr || inputLength < 8) {
                return RVC_FAILED;
            }
            // The caller's input, at least 8 bytes, becomes the request body as it stands.
            CByteBuffer body = CByteBuffer::View(input, static_cast<size_t>(inputLength));
            CByteBuffer answer;
            if (!c.SendRequest(kRequestTransparent, &body, &answer,
                               session.Options().requestTimeoutMs)) {
                session.Log().Printf("%s", c.GetLastError().c_str());
                return RVC_FAILED;
            }
            // An answer longer than the output is cut to outputLength, and written gives the bytes
            // copied, not the answer's length.
            const size_t count = std::min(static_cast<size_t>(outputLength), answer.GetLength());
            // With count 0 the output may be null, so memcpy is skipped.
            if (count != 0) {
                std::memcpy(output, answer.GetData(), count);
            }
            if (written != nullptr) {
                *written = static_cast<int32_t>(count);
            }
            return RVC_OK;
        }
        case RVC_IOCTL_SENSORS:
        case RVC_IOCTL_CLIENTS:
        case RVC_IOCTL_PINS:
        case RVC_IOCTL_SCHEDULES:
        case RVC_IOCTL_IMAGES: {
            if (!InputWord(input, inputLength, true, key)) {
                return RVC_FAILED;
            }
            CByteBuffer body;
            if (code == RVC_IOCTL_IMAGES) {
                // Image requests carry a length-prefixed text with the key as a signed number,
                // then a zero word: key 5 gives the word 11, the 11 bytes of object_id=5, then 0.
                const std::string text = "object_id=" + std::to_string(static_cast<int32_t>(key));
                body.AppendU32(static_cast<uint32_t>(text.size()));
                body.AppendBytes(text.data(), text.size());
                body.AppendU32(0);
                return ObjectList<CRV_ImageData>(session, kRequestImages, body, "image", output,
                                                 outputLength, written, true);
            }
            // Sensor, client, pin and schedule requests carry only the object key as one word.
            body.AppendU32(key);
            switch (code) {
                case RVC_IOCTL_SENSORS:
                    return ObjectList<CRV_SensorData>(session, kRequestSensors, body, "sensor",
                                                      output, outputLength, written, false);
                case RVC_IOCTL_CLIENTS:
                    return ObjectList<CRV_ClientData>(session, kRequestClients, body, "client",
                                                      output, outputLength, written, false);
                case RVC_IOCTL_PINS:
                    return ObjectList<CRV_PinData>(session, kRequestObjectPins, body, "pin", output,
                                                   outputLength, written, false);
                // Only RVC_IOCTL_SCHEDULES reaches this branch, as the outer case admits no other
                // code.
                default:
                    return ObjectList<CRV_ScheduleData>(session, kRequestSchedules, body,
                                                        "schedule", output, outputLength, written,
                                                        false);
            }
        }
        case RVC_IOCTL_LOGIN_ANSWER: {
            if (output == nullptr || outputLength < 4) {
                return RVC_FAILED;
            }
            // Only the first four bytes of output are filled, little-endian, and written is left
            // unchanged.
            const uint32_t word = c.GetLoginAnswerWord();
            auto* out = static_cast<uint8_t*>(output);
            out[0] = static_cast<uint8_t>(word);
            out[1] = static_cast<uint8_t>(word >> 8);
            out[2] = static_cast<uint8_t>(word >> 16);
            out[3] = static_cast<uint8_t>(word >> 24);
            return RVC_OK;
        }
        // Unknown codes fail without touching output or written.
        default:
            return RVC_FAILED;
    }
}

}  // namespace rvc
