#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "SimWire.h"

// The simulator's records: a record is a kind and a set of named values, encoded by walking the
// kind's field table. Fields not set are zero, empty or eight zero bytes.
namespace stationsim {

enum class RecordKind {
    Object,
    Device,
    ObjectGroup,
    Pin,
    Sensor,
    Client,
    Schedule,
    Image,
    Event,
    Plain
};

enum class FieldKind { U32, I16, Text, Time, Blob };

struct FieldDef {
    const char* name;
    FieldKind kind;
};

std::span<const FieldDef> FieldsOf(RecordKind kind);

class SimRecord {
public:
    explicit SimRecord(RecordKind kind) : kind_(kind) {}

    // A number field (u32 or i16; negative values are stored as their bits).
    SimRecord& Set(const std::string& name, int64_t value);
    // A text field from UTF-8; it goes on the wire as windows-1251.
    SimRecord& SetText(const std::string& name, const std::string& utf8);
    // A time (8 bytes) or the Data blob (its DataSize follows from the length).
    SimRecord& SetBytes(const std::string& name, Bytes bytes);

    RecordKind Kind() const { return kind_; }
    int64_t Get(const std::string& name) const;
    Bytes Encode() const;

private:
    RecordKind kind_;
    std::map<std::string, int64_t> numbers_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, Bytes> blobs_;
};

}  // namespace stationsim
