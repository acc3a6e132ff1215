/*
 * Encodes simulator records by walking a per-kind table of named fields in wire order and writing
 * each field from the record's maps of numbers, texts and byte strings. SetText converts to
 * windows-1251 when it stores, so Encode writes stored text as is. Unset fields get defaults, and
 * values whose names are absent from the kind's table are never written.
 */
#include "SimRecords.h"

#include "base/Cp1251.h"

namespace stationsim {

namespace {

using enum FieldKind;

// Each table's order is the order of the fields on the wire, so adding, removing or moving an
// entry changes every encoded record of that kind.
constexpr FieldDef kObject[] = {
    {"ID", U32},
    {"Group", U32},
    {"Number", U32},
    {"ExternalNumber", U32},
    {"DeviceID", U32},
    {"Partition", U32},
    {"Type", U32},
    {"Flags", U32},
    {"LiveTimeout", U32},
    {"ScheduleInterval", U32},
    {"Name", Text},
    {"Descr", Text},
    {"Password", Text},
    {"Settings", Text},
    {"Data", Blob},
    {"State", U32},
    {"StateMask", U32},
    {"DynamicState", U32},
    {"MessageID", U32},
    {"Key", U32},
    {"CaptureDateTime", Time},
};
constexpr FieldDef kDevice[] = {
    {"ID", U32},    {"Number", U32}, {"Type", U32},      {"Flags", U32},
    {"Name", Text}, {"Descr", Text}, {"Password", Text}, {"Settings", Text},
    {"Info", Text}, {"Data", Blob},  {"State", U32},     {"CaptureDateTime", Time},
};
constexpr FieldDef kObjectGroup[] = {
    {"ID", U32},       {"Type", U32},      {"Name", Text},
    {"Descr", Text},   {"Settings", Text}, {"AutoProcess", U32},
    {"ServerID", U32}, {"Number", U32},    {"ExternalNumber", U32},
};
constexpr FieldDef kPin[] = {
    {"ID", U32},        {"ObjectID", U32}, {"Index", U32},        {"Type", U32},
    {"Flags", U32},     {"Name", Text},    {"inExpr", Text},      {"outExpr", Text},
    {"Settings", Text}, {"State", U32},    {"DynamicState", U32}, {"Value", Text},
};
constexpr FieldDef kSensor[] = {
    {"ID", U32},    {"Number", U32}, {"ObjectID", U32},  {"Type", U32},
    {"Flags", U32}, {"Name", Text},  {"Settings", Text}, {"State", U32},
};
constexpr FieldDef kSchedule[] = {
    {"ID", U32},    {"Number", U32},    {"ObjectID", U32}, {"Type", U32},      {"Flags", U32},
    {"Name", Text}, {"Settings", Text}, {"Time", Time},    {"DayOfWeek", U32}, {"State", U32},
};
constexpr FieldDef kImage[] = {
    {"ID", U32},    {"Number", U32}, {"ObjectID", U32},  {"Type", U32},     {"Flags", U32},
    {"Name", Text}, {"Descr", Text}, {"Settings", Text}, {"Objects", Text}, {"Data", Blob},
};
// Only event records use I16 fields, each written as two bytes.
constexpr FieldDef kEvent[] = {
    {"DateTime", Time},
    {"ID", U32},
    {"Type", I16},
    {"SubType", I16},
    {"DeviceID", U32},
    {"ObjectID", U32},
    {"ObjectGroupID", U32},
    {"MessageID", U32},
    {"Info", Text},
    {"ObjectState", U32},
    {"ObjectStateChange", U32},
    {"SourceType", I16},
    {"SourceID", I16},
    {"ChannelID", I16},
    {"ServerID", I16},
    {"DeviceAddress", I16},
    {"Partition", I16},
    {"DeviceNumber", U32},
    {"ObjectNumber", U32},
    {"SensorNumber", I16},
    {"PinNumber", I16},
    {"KeyNumber", I16},
    {"Data", Blob},
};
constexpr FieldDef kPlain[] = {
    {"RecordKey", U32}, {"Word1", U32},  {"Word2", U32},  {"Word3", U32},
    {"Word4", U32},     {"Word5", U32},  {"Word6", U32},  {"Word7", U32},
    {"Word8", U32},     {"Word9", U32},  {"Text1", Text}, {"Text2", Text},
    {"Data", Blob},     {"Status", U32}, {"Word10", U32}, {"RecordTime", Time},
};

}  // namespace

std::span<const FieldDef> FieldsOf(RecordKind kind) {
    switch (kind) {
        case RecordKind::Object:
            return kObject;
        case RecordKind::Device:
            return kDevice;
        case RecordKind::ObjectGroup:
            return kObjectGroup;
        case RecordKind::Pin:
            return kPin;
        case RecordKind::Sensor:
        // Client records share the sensor table and so encode identically.
        case RecordKind::Client:
            return kSensor;
        case RecordKind::Schedule:
            return kSchedule;
        case RecordKind::Image:
            return kImage;
        case RecordKind::Event:
            return kEvent;
        case RecordKind::Plain:
            return kPlain;
    }
    // Reached only for a value outside the enumerators; the empty span makes Encode return no
    // bytes.
    return {};
}

SimRecord& SimRecord::Set(const std::string& name, int64_t value) {
    // Overwrites any earlier value of the same name, so in a chain the later call wins.
    numbers_[name] = value;
    return *this;
}

SimRecord& SimRecord::SetText(const std::string& name, const std::string& utf8) {
    texts_[name] = Utf8ToCp1251(utf8);
    return *this;
}

SimRecord& SimRecord::SetBytes(const std::string& name, Bytes bytes) {
    blobs_[name] = std::move(bytes);
    return *this;
}

// Unset numbers read as zero, which is also what Encode writes for them.
int64_t SimRecord::Get(const std::string& name) const {
    auto it = numbers_.find(name);
    return it != numbers_.end() ? it->second : 0;
}

Bytes SimRecord::Encode() const {
    Bytes out;
    for (const FieldDef& field : FieldsOf(kind_)) {
        // Each field reads only its own map, so a name given to Set for a Text field, for
        // instance, is ignored by Encode.
        switch (field.kind) {
            case FieldKind::U32:
                // The cast keeps the low 32 bits, so Set(name, -1) goes out as FF FF FF FF.
                PutU32(out, static_cast<uint32_t>(Get(field.name)));
                break;
            case FieldKind::I16:
                // Only the low 16 bits are kept: -2 becomes FE FF and 70000 becomes 70 11.
                PutU16(out, static_cast<uint16_t>(Get(field.name)));
                break;
            case FieldKind::Text: {
                auto it = texts_.find(field.name);
                PutText(out, it != texts_.end() ? it->second : std::string());
                break;
            }
            case FieldKind::Time: {
                auto it = blobs_.find(field.name);
                Bytes time = it != blobs_.end() ? it->second : Bytes();
                // Times are always exactly eight bytes: a shorter value is zero-padded, a longer
                // one is cut, and an unset one is eight zeros.
                time.resize(8, 0);
                PutBytes(out, time);
                break;
            }
            case FieldKind::Blob: {
                auto it = blobs_.find(field.name);
                const Bytes data = it != blobs_.end() ? it->second : Bytes();
                // Blobs carry their u32 length first, so an unset Data field encodes as four zero
                // bytes.
                PutU32(out, static_cast<uint32_t>(data.size()));
                PutBytes(out, data);
                break;
            }
        }
    }
    return out;
}

}  // namespace stationsim
