/*
 * Turns station server pushes into updates of the connection's record caches and into host
 * notifications. DispatchPush picks the record type from the push code, loads the record from the
 * body and applies the add, delete or change. It calls the host through callbacks_ only when the
 * cache really changed. Simple events update object and pin states before they are queued. Bodies
 * that do not load, and unknown codes, are skipped without error.
 */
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

// Logged when a state event cannot be applied to the object it names; the event is still queued.
constexpr const char* kLineStaticStateFailed = "SIMPLE EVENT - ERROR SET OBJECT STATIC STATE";

// Null when the body does not hold a whole record of type T.
template <class T>
std::unique_ptr<T> LoadOne(CByteBuffer& body) {
    auto record = std::make_unique<T>();
    CRecordSerializer reader(body);
    if (!record->Load(reader)) {
        return nullptr;
    }
    return record;
}

// Captures the ID by value, so the matcher stays valid after the pushed record is gone.
template <class T>
auto SameId(const T& record) {
    return [id = record.ID](const T& cached) { return cached.ID == id; };
}

// Applies an add (0), delete (1) or change (2) push to the cache; true when the cache took it.
template <class T>
bool ApplyToCache(TRecordCache<T>& cache, uint32_t operation, const T& record) {
    // The operation is the push code minus the group's added code, so 1004 - 1003 = 1 deletes a
    // device. Any value above 1 is treated as a change.
    switch (operation) {
        case 0:
            return cache.Insert(record);
        case 1:
            return cache.RemoveFirst(SameId(record));
        default:
            return cache.ReplaceFirst(SameId(record), record);
    }
}

}  // namespace

// The record is rendered to text for the host; when the gate is disabled, nothing is sent.
template <class T>
void CServerClientSession::Notify(int32_t notifyCode, const T& record) {
    callbacks_.Call(notifyCode, RenderRecord(record));
}

// Loads the pushed record and calls the host back with it when `apply` says the cache took it.
template <class T, class Apply>
void CServerClientSession::RecordPush(CByteBuffer& body, int32_t notifyCode, Apply apply) {
    auto record = LoadOne<T>(body);
    if (record != nullptr && apply(*record)) {
        Notify(notifyCode, *record);
    }
}

bool CServerClientSession::DispatchPush(uint32_t code, CByteBuffer& body) {
    CServerConnection& c = connection_;
    switch (code) {
        case kPushObjectAdded:
        case kPushObjectDeleted:
        case kPushObjectChanged: {
            // For example, 1002 - 1000 = 2, so a change is reported as RVC_NOTIFY_OBJECT_ADDED +
            // 2.
            const uint32_t operation = code - kPushObjectAdded;
            RecordPush<CRV_ObjectData>(
                body, RVC_NOTIFY_OBJECT_ADDED + static_cast<int32_t>(operation),
                [&](const CRV_ObjectData& object) {
                    if (code != kPushObjectDeleted) {
                        return ApplyToCache(c.objects, operation, object);
                    }
                    // Every object with the ID goes, and the pins of the object.
                    const bool removed = c.objects.RemoveAll(SameId(object)) != 0;
                    c.pins.RemoveAll(
                        [id = object.ID](const CRV_PinData& p) { return p.ObjectID == id; });
                    return removed;
                });
            break;
        }
        case kPushDeviceAdded:
        case kPushDeviceDeleted:
        case kPushDeviceChanged: {
            const uint32_t operation = code - kPushDeviceAdded;
            RecordPush<CRV_DeviceData>(body,
                                       RVC_NOTIFY_DEVICE_ADDED + static_cast<int32_t>(operation),
                                       [&](const CRV_DeviceData& device) {
                                           return ApplyToCache(c.devices, operation, device);
                                       });
            break;
        }
        case kPushGroupAdded:
        case kPushGroupDeleted:
        case kPushGroupChanged: {
            const uint32_t operation = code - kPushGroupAdded;
            RecordPush<CRV_ObjectGroupData>(
                body, RVC_NOTIFY_OBJECT_GROUP_ADDED + static_cast<int32_t>(operation),
                [&](const CRV_ObjectGroupData& group) {
                    if (code == kPushGroupDeleted) {
                        // The objects of the group go whether the group is cached or not.
                        c.objects.RemoveAll(
                            [id = group.ID](const CRV_ObjectData& o) { return o.Group == id; });
                    }
                    return ApplyToCache(c.objectGroups, operation, group);
                });
            break;
        }
        case kPushPinAdded:
        case kPushPinDeleted:
        case kPushPinChanged: {
            const uint32_t operation = code - kPushPinAdded;
            RecordPush<CRV_PinData>(
                body, RVC_NOTIFY_PIN_ADDED + static_cast<int32_t>(operation),
                [&](const CRV_PinData& pin) { return ApplyToCache(c.pins, operation, pin); });
            break;
        }
        case kPushPlainAdded:
        case kPushPlainDeleted:
        case kPushPlainChanged: {
            // Plain records load straight from the body and are matched by RecordKey instead of
            // ID.
            CRV_PlainData plain;
            if (!plain.Load(body)) {
                break;
            }
            const uint32_t key = plain.RecordKey;
            auto sameKey = [key](const CRV_PlainData& p) { return p.RecordKey == key; };
            bool notify = false;
            if (code == kPushPlainAdded) {
                notify = c.plain.Insert(plain);
            } else if (code == kPushPlainDeleted) {
                // A delete is reported whenever the key is cached, but the record leaves the cache
                // only when its cached Status is 2.
                auto cached = c.plain.FindCopy(sameKey);
                notify = cached != nullptr;
                if (notify && cached->Status == 2) {
                    c.plain.RemoveFirst(sameKey);
                }
            } else {
                notify = c.plain.ReplaceFirst(sameKey, plain);
            }
            if (notify) {
                // No record is rendered here, so the host gets a null text pointer.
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
            // The body is three words: object ID, an unused word and the new group ID.
            if (!body.ReadU32(objectId) || !body.ReadU32(ignored) || !body.ReadU32(groupId)) {
                break;
            }
            auto match = [objectId](const CRV_ObjectData& o) { return o.ID == objectId; };
            // The group is changed under the cache lock, and a copy is taken for the notification.
            // Nothing is reported for an object that is not cached.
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
    // Always true, even for skipped or malformed pushes.
    return true;
}

void CServerClientSession::SimpleEvent(CByteBuffer& body) {
    auto event = LoadOne<CRV_EventData>(body);
    if (event == nullptr) {
        return;
    }
    CServerConnection& c = connection_;
    const int16_t sub = event->SubType;
    // Type 3 always changes the static state; for type 2 only subtypes 4, 5 and 7 to 16 do, so
    // subtype 6 does not.
    const bool stateEvent =
        event->Type == 3 ||
        (event->Type == 2 && ((sub >= 4 && sub <= 5) || (sub >= 7 && sub <= 16)));
    if (stateEvent && !c.SetObjectStaticState(*event)) {
        log_.Write(kLineStaticStateFailed);
    }
    // For a type 4 event, the pin's state takes the event's SubType.
    if (event->Type == 4) {
        c.SetPinState(event->ObjectID, event->PinNumber, event->SubType);
    }
    // The event is queued only after the caches reflect it.
    QueueEvent(std::move(event));
}

}  // namespace rvc
