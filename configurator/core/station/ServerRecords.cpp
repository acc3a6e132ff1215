/*
 * Gives each server record one Exchange method that lists its fields in order, and runs that
 * method through whichever field back end the caller picks. Load accepts only a reading back end
 * and Save only a writing one; the XML and binary helpers wrap these two calls. CopyFrom copies a
 * record by writing it in binary and reading the result back. LoadFromServerText parses a station
 * text and loads the first matching record in it. MakeGuidText supplies the GUID that a new object
 * record starts with.
 */
#include "station/ServerRecords.h"

#include <sys/random.h>
#include <tinyxml.h>

#include <array>
#include <cstdio>
#include <typeinfo>

#include "base/ByteBuffer.h"
#include "station/ServerText.h"

// ---- CRV_Record ----

bool CRV_Record::Load(CRecordFields& fields, bool skipState) {
    // Passing a writer to Load returns false without walking any field.
    return fields.IsReading() && Exchange(fields, skipState);
}

// A reader passed to Save returns false in the same way.
bool CRV_Record::Save(CRecordFields& fields) const {
    // A writer only reads the fields it is walked through.
    return !fields.IsReading() && const_cast<CRV_Record*>(this)->Exchange(fields, false);
}

bool CRV_Record::CopyFrom(const CRV_Record& other) {
    // The most-derived classes must match exactly, so a device record cannot be copied into an
    // object record.
    if (typeid(other) != typeid(*this)) {
        return false;
    }
    CByteBuffer buffer;
    // The binary form carries every field, state included, because SaveBinary walks with skipState
    // false.
    if (!other.SaveBinary(buffer)) {
        return false;
    }
    // Rewound so the read starts at the first byte that was written.
    buffer.Rewind();
    return LoadBinary(buffer);
}

bool CRV_Record::LoadXml(const TiXmlElement& element, bool skipState) {
    CXmlFieldReader reader(element);
    return Load(reader, skipState);
}

bool CRV_Record::SaveXml(TiXmlElement& element) const {
    CXmlFieldWriter writer(element);
    return Save(writer);
}

bool CRV_Record::LoadBinary(CByteBuffer& buffer, bool skipState) {
    CBinaryFieldReader reader(buffer);
    return Load(reader, skipState);
}

bool CRV_Record::SaveBinary(CByteBuffer& buffer) const {
    CBinaryFieldWriter writer(buffer);
    return Save(writer);
}

bool CRV_Record::LoadFromServerText(const std::string& text) {
    TiXmlDocument document;
    if (!ParseUtf8Xml(text, document)) {
        return false;
    }
    // For "event", this looks for a top-level "eventlist" element and takes the first "event"
    // inside it.
    const std::string listName = std::string(GetXmlName()) + "list";
    const TiXmlElement* list = document.FirstChildElement(listName.c_str());
    const TiXmlElement* record = list != nullptr ? list->FirstChildElement(GetXmlName()) : nullptr;
    return record != nullptr && LoadXml(*record);
}

// ---- CSimpleEventData ----

std::unique_ptr<CRV_Record> CSimpleEventData::Create() const {
    return std::make_unique<CSimpleEventData>();
}

bool CSimpleEventData::Exchange(CRecordFields& f, bool skipState) {
    // With skipState, the state fields are read into these copies and then discarded, so the
    // members keep the values they had.
    uint32_t objectStateRead = objectState;
    uint32_t objectStateChangeRead = objectStateChange;
    // The shift field is read as "ShiftID" and written as "SHiftID".
    const char* shiftName = f.IsReading() ? "ShiftID" : "SHiftID";
    // The binary form has no names, so this order is its layout: moving or inserting a field
    // changes what any existing binary buffer decodes to.
    return f.Time("DateTime", dateTime) && f.Time("CreateDateTime", createDateTime) &&
           f.U32("ID", id) && f.I16("Type", type) && f.I16("SubType", subType) &&
           f.U32("DeviceID", deviceId) && f.U32("ObjectID", objectId) &&
           f.U32("ObjectGroupID", objectGroupId) && f.U32("MessageID", messageId) &&
           f.Text("Info", info) &&
           f.U32("ObjectState", skipState ? objectStateRead : objectState) &&
           f.U32("ObjectStateChange", skipState ? objectStateChangeRead : objectStateChange) &&
           f.I16("SourceType", sourceType) && f.I16("SourceID", sourceId) &&
           f.I16("ChannelID", channelId) && f.I16("ChannelNet", channelNet) &&
           f.I16("ServerID", serverId) && f.I16("DeviceAddress", deviceAddress) &&
           f.I16("Partition", partition) && f.U32("DeviceNumber", deviceNumber) &&
           f.U32("ObjectNumber", objectNumber) && f.I16("SensorNumber", sensorNumber) &&
           f.I16("PinNumber", pinNumber) && f.I16("KeyNumber", keyNumber) &&
           f.U32(shiftName, shiftId) && f.Data("DataSize", "Data", data);
}

// ---- CRV_DeviceData ----

CRV_DeviceData::CRV_DeviceData() : captureDateTime(GetLocalServerTime()) {}

std::unique_ptr<CRV_Record> CRV_DeviceData::Create() const {
    // Goes through the constructor, so the copy starts with the current local capture time.
    return std::make_unique<CRV_DeviceData>();
}

bool CRV_DeviceData::Exchange(CRecordFields& f, bool skipState) {
    uint32_t stateRead = state;
    // The capture time is skipped together with the state, so with skipState it keeps its value.
    ServerTime captureRead = captureDateTime;
    return f.U32("ID", id) && f.U32("Number", number) && f.U32("Type", type) &&
           f.U32("Flags", flags) && f.Text("Name", name) && f.Text("Descr", descr) &&
           f.Text("Password", password) && f.Text("Settings", settings) && f.Text("Info", info) &&
           f.Text("SignalInfo", signalInfo) && f.Data("DataSize", "Data", data) &&
           f.U32("State", skipState ? stateRead : state) &&
           f.Time("CaptureDateTime", skipState ? captureRead : captureDateTime);
}

// ---- CRV_ObjectData ----

CRV_ObjectData::CRV_ObjectData() : guid(MakeGuidText()), captureDateTime(GetLocalServerTime()) {}

std::unique_ptr<CRV_Record> CRV_ObjectData::Create() const {
    return std::make_unique<CRV_ObjectData>();
}

bool CRV_ObjectData::Exchange(CRecordFields& f, bool skipState) {
    uint32_t stateRead = state;
    uint32_t stateMaskRead = stateMask;
    uint32_t dynamicStateRead = dynamicState;
    uint32_t keyRead = key;
    ServerTime captureRead = captureDateTime;
    // A new object gets a fresh GUID, but loading XML without a "GUID" `var` replaces it with an
    // empty text. The `events` list is not walked, so neither form, and therefore no CopyFrom,
    // carries it.
    return f.U32("ID", id) && f.U32("Group", group) && f.U32("Number", number) &&
           f.U32("ExternalNumber", externalNumber) && f.U32("DeviceID", deviceId) &&
           f.U32("Partition", partition) && f.U32("Type", type) && f.U32("Flags", flags) &&
           f.U32("LiveTimeout", liveTimeout) && f.U32("ScheduleInterval", scheduleInterval) &&
           f.Text("Name", name) && f.Text("Descr", descr) && f.Text("GBR", gbr) &&
           f.Text("Password", password) && f.Text("Settings", settings) && f.Text("GUID", guid) &&
           f.Data("DataSize", "Data", data) && f.U32("State", skipState ? stateRead : state) &&
           f.U32("StateMask", skipState ? stateMaskRead : stateMask) &&
           f.U32("DynamicState", skipState ? dynamicStateRead : dynamicState) &&
           f.U32("MessageID", messageId) && f.U32("Key", skipState ? keyRead : key) &&
           f.Time("CaptureDateTime", skipState ? captureRead : captureDateTime);
}

std::string MakeGuidText() {
    std::array<uint8_t, 16> b{};
    size_t filled = 0;
    while (filled < b.size()) {
        // A short read is not an error; the loop asks again for the bytes that are still missing.
        const ssize_t n = ::getrandom(b.data() + filled, b.size() - filled, 0);
        if (n <= 0) {
            break;  // EINTR before any byte: the rest stays as it is, still a well-formed GUID
        }
        filled += static_cast<size_t>(n);
    }
    // The high nibble of byte 6 becomes 4, the version: 0xA7 becomes 0x47.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, the variant: 0xFF becomes 0xBF.
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    // 32 hex digits and 4 hyphens make 36 characters, plus the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof(text),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}
