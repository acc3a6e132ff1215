#include "ServerClientSession.h"
#include "XmlRender.h"

namespace rvc {

namespace {

// Push codes of the station server.
enum PushCode : uint32_t {
    kPushObjectAdded = 1000,
    kPushObjectDeleted = 1001,
    kPushObjectChanged = 1002,
    kPushDeviceAdded = 1003,
    kPushDeviceDeleted = 1004,
    kPushDeviceChanged = 1005,
    kPushGroupAdded = 1006,
    kPushGroupDeleted = 1007,
    kPushGroupChanged = 1008,
    kPushPinAdded = 1009,
    kPushPinDeleted = 1010,
    kPushPinChanged = 1011,
    kPushPlainAdded = 1012,
    kPushPlainDeleted = 1013,
    kPushPlainChanged = 1014,
    kPushSimpleEvent = 1016,
    kPushObjectMoved = 1017,
};

constexpr const char* kLineStaticStateFailed = "SIMPLE EVENT - ERROR SET OBJECT STATIC STATE";

template <class T>
std::unique_ptr<T> LoadOne(CByteBuffer& body) {
    auto record = std::make_unique<T>();
    CRecordSerializer reader(body);
    if (!record->Load(reader)) {
        return nullptr;
    }
    return record;
}

template <class T>
auto SameId(const T& record) {
    return [id = record.ID](const T& cached) { return cached.ID == id; };
}

// Insert, delete or change of one record kind; the callback only when the cache took the push.
template <class T>
void CacheRecordPush(TRecordCache<T>& cache, uint32_t operation, const T& record, bool& notify) {
    switch (operation) {
        case 0:
            notify = cache.Insert(record);
            break;
        case 1:
            notify = cache.RemoveFirst(SameId(record));
            break;
        default:
            notify = cache.ReplaceFirst(SameId(record), record);
            break;
    }
}

}  // namespace

template <class T>
void CServerClientSession::Notify(int32_t notifyCode, const T& record) {
    callbacks_.Call(notifyCode, RenderRecord(record));
}

bool CServerClientSession::DispatchPush(uint32_t code, CByteBuffer& body) {
    CServerConnection& c = connection_;
    bool notify = false;
    switch (code) {
        case kPushObjectAdded:
        case kPushObjectDeleted:
        case kPushObjectChanged: {
            auto object = LoadOne<CRV_ObjectData>(body);
            if (object == nullptr) {
                break;
            }
            if (code == kPushObjectDeleted) {
                const uint32_t id = object->ID;
                notify = c.objects.RemoveAll(SameId(*object)) != 0;
                c.pins.RemoveAll([id](const CRV_PinData& pin) { return pin.ObjectID == id; });
            } else {
                CacheRecordPush(c.objects, code - kPushObjectAdded, *object, notify);
            }
            if (notify) {
                Notify(RVC_NOTIFY_OBJECT_ADDED + static_cast<int32_t>(code - kPushObjectAdded),
                       *object);
            }
            break;
        }
        case kPushDeviceAdded:
        case kPushDeviceDeleted:
        case kPushDeviceChanged: {
            auto device = LoadOne<CRV_DeviceData>(body);
            if (device == nullptr) {
                break;
            }
            CacheRecordPush(c.devices, code - kPushDeviceAdded, *device, notify);
            if (notify) {
                Notify(RVC_NOTIFY_DEVICE_ADDED + static_cast<int32_t>(code - kPushDeviceAdded),
                       *device);
            }
            break;
        }
        case kPushGroupAdded:
        case kPushGroupDeleted:
        case kPushGroupChanged: {
            auto group = LoadOne<CRV_ObjectGroupData>(body);
            if (group == nullptr) {
                break;
            }
            if (code == kPushGroupDeleted) {
                const uint32_t id = group->ID;
                c.objects.RemoveAll([id](const CRV_ObjectData& o) { return o.Group == id; });
            }
            CacheRecordPush(c.objectGroups, code - kPushGroupAdded, *group, notify);
            if (notify) {
                Notify(RVC_NOTIFY_OBJECT_GROUP_ADDED + static_cast<int32_t>(code - kPushGroupAdded),
                       *group);
            }
            break;
        }
        case kPushPinAdded:
        case kPushPinDeleted:
        case kPushPinChanged: {
            auto pin = LoadOne<CRV_PinData>(body);
            if (pin == nullptr) {
                break;
            }
            CacheRecordPush(c.pins, code - kPushPinAdded, *pin, notify);
            if (notify) {
                Notify(RVC_NOTIFY_PIN_ADDED + static_cast<int32_t>(code - kPushPinAdded), *pin);
            }
            break;
        }
        case kPushPlainAdded:
        case kPushPlainDeleted:
        case kPushPlainChanged: {
            CRV_PlainData plain;
            if (!plain.Load(body)) {
                break;
            }
            const uint32_t key = plain.RecordKey;
            auto sameKey = [key](const CRV_PlainData& p) { return p.RecordKey == key; };
            if (code == kPushPlainAdded) {
                notify = c.plain.Insert(plain);
            } else if (code == kPushPlainDeleted) {
                auto cached = c.plain.FindCopy(sameKey);
                notify = cached != nullptr;
                if (notify && cached->Status == 2) {
                    c.plain.RemoveFirst(sameKey);
                }
            } else {
                notify = c.plain.ReplaceFirst(sameKey, plain);
            }
            if (notify) {
                callbacks_.Call(
                    RVC_NOTIFY_PLAIN_ADDED + static_cast<int32_t>(code - kPushPlainAdded), {});
            }
            break;
        }
        case kPushSimpleEvent:
            SimpleEvent(body);
            break;
        case kPushObjectMoved: {
            uint32_t objectId = 0;
            uint32_t ignored = 0;
            uint32_t groupId = 0;
            if (!body.ReadU32(objectId) || !body.ReadU32(ignored) || !body.ReadU32(groupId)) {
                break;
            }
            auto match = [objectId](const CRV_ObjectData& o) { return o.ID == objectId; };
            if (c.objects.UpdateFirst(match, [groupId](CRV_ObjectData& o) { o.Group = groupId; })) {
                if (auto moved = c.objects.FindCopy(match)) {
                    Notify(RVC_NOTIFY_OBJECT_MOVED, *moved);
                }
            }
            break;
        }
        default:
            break;  // 1015 and unknown codes
    }
    return true;
}

void CServerClientSession::SimpleEvent(CByteBuffer& body) {
    auto event = LoadOne<CRV_EventData>(body);
    if (event == nullptr) {
        return;
    }
    CServerConnection& c = connection_;
    const int16_t sub = event->SubType;
    const bool stateEvent =
        event->Type == 3 ||
        (event->Type == 2 && ((sub >= 4 && sub <= 5) || (sub >= 7 && sub <= 16)));
    if (stateEvent && !c.SetObjectStaticState(*event)) {
        log_.Write(kLineStaticStateFailed);
    }
    if (event->Type == 4) {
        c.SetPinState(event->ObjectID, event->PinNumber, event->SubType);
    }
    QueueEvent(std::move(event));
}

}  // namespace rvc
