/*
 * Holds each record class's field list as one chained && of serializer calls, so the first field
 * that fails stops the walk and the order written here is both the wire order and the order of the
 * XML `var` elements. Load and Save only set the serializer's direction before walking; CopyFrom
 * saves the source into a scratch buffer in binary form, rewinds it and loads from it.
 * CRV_PlainData does the same with its own Walk, always over a byte buffer. Sensors and clients
 * share SensorFields::Walk.
 */
#include "Records.h"

#include <typeinfo>

namespace rvc {

bool CRV_Record::Load(CRecordSerializer& serializer) {
    serializer.SetLoading(true);
    return Fields(serializer);
}

bool CRV_Record::Save(CRecordSerializer& serializer) const {
    // The direction must be set before Fields runs, since every serializer call branches on it.
    serializer.SetLoading(false);
    // Saving only reads the fields.
    return const_cast<CRV_Record*>(this)->Fields(serializer);
}

bool CRV_Record::CopyFrom(const CRV_Record& other) {
    // Compares the dynamic types, so even two classes that share one field list, like sensor and
    // client, cannot copy into each other.
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    CByteBuffer scratch;
    CRecordSerializer writer(scratch);
    // A binary round trip copies every field through the same code that handles the wire, so a
    // field added to Fields is copied with no change here.
    if (!other.Save(writer)) {
        return false;
    }
    // Rewind returns to the start so the reader sees the bytes just written.
    scratch.Rewind();
    CRecordSerializer reader(scratch);
    // A failure part way leaves the fields read so far overwritten and the rest unchanged.
    return Load(reader);
}

bool CRV_EventData::Fields(CRecordSerializer& s) {
    // ID uses U32Unsigned so its XML text is unsigned decimal; every other u32 here is written
    // signed.
    return s.Time("DateTime", DateTime) && s.U32Unsigned("ID", ID) && s.I16("Type", Type) &&
           s.I16("SubType", SubType) && s.U32("DeviceID", DeviceID) &&
           s.U32("ObjectID", ObjectID) && s.U32("ObjectGroupID", ObjectGroupID) &&
           s.U32("MessageID", MessageID) && s.String("Info", Info) &&
           s.U32("ObjectState", ObjectState) && s.U32("ObjectStateChange", ObjectStateChange) &&
           s.I16("SourceType", SourceType) && s.I16("SourceID", SourceID) &&
           s.I16("ChannelID", ChannelID) && s.I16("ServerID", ServerID) &&
           s.I16("DeviceAddress", DeviceAddress) && s.I16("Partition", Partition) &&
           s.U32("DeviceNumber", DeviceNumber) && s.U32("ObjectNumber", ObjectNumber) &&
           s.I16("SensorNumber", SensorNumber) && s.I16("PinNumber", PinNumber) &&
           s.I16("KeyNumber", KeyNumber) && s.Data(Data);
}

bool CRV_ObjectData::Fields(CRecordSerializer& s) {
    // Data sits between Settings and State in the wire order, so moving it would misread every
    // field after it.
    return s.U32("ID", ID) && s.U32("Group", Group) && s.U32("Number", Number) &&
           s.U32("ExternalNumber", ExternalNumber) && s.U32("DeviceID", DeviceID) &&
           s.U32("Partition", Partition) && s.U32("Type", Type) && s.U32("Flags", Flags) &&
           s.U32("LiveTimeout", LiveTimeout) && s.U32("ScheduleInterval", ScheduleInterval) &&
           s.String("Name", Name) && s.String("Descr", Descr) && s.String("Password", Password) &&
           s.String("Settings", Settings) && s.Data(Data) && s.U32("State", State) &&
           s.U32("StateMask", StateMask) && s.U32("DynamicState", DynamicState) &&
           s.U32("MessageID", MessageID) && s.U32("Key", Key) &&
           s.Time("CaptureDateTime", CaptureDateTime);
}

bool CRV_DeviceData::Fields(CRecordSerializer& s) {
    return s.U32("ID", ID) && s.U32("Number", Number) && s.U32("Type", Type) &&
           s.U32("Flags", Flags) && s.String("Name", Name) && s.String("Descr", Descr) &&
           s.String("Password", Password) && s.String("Settings", Settings) &&
           s.String("Info", Info) && s.Data(Data) && s.U32("State", State) &&
           s.Time("CaptureDateTime", CaptureDateTime);
}

bool CRV_ObjectGroupData::Fields(CRecordSerializer& s) {
    return s.U32("ID", ID) && s.U32("Type", Type) && s.String("Name", Name) &&
           s.String("Descr", Descr) && s.String("Settings", Settings) &&
           s.U32("AutoProcess", AutoProcess) && s.U32("ServerID", ServerID) &&
           s.U32("Number", Number) && s.U32("ExternalNumber", ExternalNumber);
}

bool CRV_PinData::Fields(CRecordSerializer& s) {
    return s.U32("ID", ID) && s.U32("ObjectID", ObjectID) && s.U32("Index", Index) &&
           s.U32("Type", Type) && s.U32("Flags", Flags) && s.String("Name", Name) &&
           s.String("inExpr", inExpr) && s.String("outExpr", outExpr) &&
           s.String("Settings", Settings) && s.U32("State", State) &&
           s.U32("DynamicState", DynamicState) && s.String("Value", Value);
}

bool SensorFields::Walk(CRecordSerializer& s) {
    // Used by both CRV_SensorData and CRV_ClientData, so any change here changes the format of
    // both records.
    return s.U32("ID", ID) && s.U32("Number", Number) && s.U32("ObjectID", ObjectID) &&
           s.U32("Type", Type) && s.U32("Flags", Flags) && s.String("Name", Name) &&
           s.String("Settings", Settings) && s.U32("State", State);
}

bool CRV_ScheduleData::Fields(CRecordSerializer& s) {
    return s.U32("ID", ID) && s.U32("Number", Number) && s.U32("ObjectID", ObjectID) &&
           s.U32("Type", Type) && s.U32("Flags", Flags) && s.String("Name", Name) &&
           s.String("Settings", Settings) && s.Time("Time", Time) &&
           s.U32("DayOfWeek", DayOfWeek) && s.U32("State", State);
}

bool CRV_ImageData::Fields(CRecordSerializer& s) {
    return s.U32("ID", ID) && s.U32("Number", Number) && s.U32("ObjectID", ObjectID) &&
           s.U32("Type", Type) && s.U32("Flags", Flags) && s.String("Name", Name) &&
           s.String("Descr", Descr) && s.String("Settings", Settings) &&
           s.String("Objects", Objects) && s.Data(Data);
}

bool CRV_InfoData::Fields(CRecordSerializer& s) {
    // Only three strings; in binary form each is a u32 count followed by its bytes.
    return s.String("Name", Name) && s.String("Description", Description) &&
           s.String("Version", Version);
}

bool CRV_PlainData::Walk(CRecordSerializer& s) {
    // Binary only, so the names passed here are never written anywhere.
    return s.U32("RecordKey", RecordKey) && s.U32("Word1", Word1) && s.U32("Word2", Word2) &&
           s.U32("Word3", Word3) && s.U32("Word4", Word4) && s.U32("Word5", Word5) &&
           s.U32("Word6", Word6) && s.U32("Word7", Word7) && s.U32("Word8", Word8) &&
           s.U32("Word9", Word9) && s.String("Text1", Text1) && s.String("Text2", Text2) &&
           s.Data(Data) && s.U32("Status", Status) && s.U32("Word10", Word10) &&
           s.Time("RecordTime", RecordTime);
}

bool CRV_PlainData::Load(CByteBuffer& buffer) {
    CRecordSerializer reader(buffer);
    // Loading must be set explicitly, since this serializer is used directly rather than through
    // CRV_Record::Load.
    reader.SetLoading(true);
    return Walk(reader);
}

bool CRV_PlainData::Save(CByteBuffer& buffer) const {
    CRecordSerializer writer(buffer);
    writer.SetLoading(false);
    // Save mode only reads the members, so casting away const leaves this object unchanged.
    return const_cast<CRV_PlainData*>(this)->Walk(writer);
}

bool CRV_PlainData::CopyFrom(const CRV_PlainData& other) {
    // No type check is needed: both sides are CRV_PlainData and share one Walk.
    CByteBuffer scratch;
    if (!other.Save(scratch)) {
        return false;
    }
    scratch.Rewind();
    return Load(scratch);
}

}  // namespace rvc
