#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordSerializer.h"

namespace rvc {

// Base of the server's record classes. Each class lists its fields once (Fields), in wire order;
// Load and Save walk that list through a serializer, so the binary form and the XML `var`
// elements follow one order. Strings hold the server's windows-1251 bytes unchanged.
class CRV_Record {
public:
    virtual ~CRV_Record() = default;

    // Reads every field in order; false at the first field that cannot be read.
    bool Load(CRecordSerializer& serializer);
    // Writes every field in order; false at the first failure.
    bool Save(CRecordSerializer& serializer) const;
    // Saves the other record in binary form and loads this one from it; false for another class.
    bool CopyFrom(const CRV_Record& other);
    // A new record of the same class with its defaults.
    virtual std::unique_ptr<CRV_Record> Create() const = 0;
    // Name of the record's XML element ("object", "device", ...).
    virtual const char* GetXmlName() const = 0;

protected:
    virtual bool Fields(CRecordSerializer& s) = 0;
};

// Implements Create and GetXmlName of a record class.
template <class Derived>
class TRecord : public CRV_Record {
public:
    std::unique_ptr<CRV_Record> Create() const override { return std::make_unique<Derived>(); }
    const char* GetXmlName() const override { return Derived::kXmlName; }
};

class CRV_EventData : public TRecord<CRV_EventData> {
public:
    static constexpr const char* kXmlName = "event";
    RvTime DateTime{};
    uint32_t ID = 0;
    int16_t Type = -1;
    int16_t SubType = -1;
    uint32_t DeviceID = 0;
    uint32_t ObjectID = 0;
    uint32_t ObjectGroupID = 0;
    uint32_t MessageID = 0;
    std::string Info;
    uint32_t ObjectState = 0;
    uint32_t ObjectStateChange = 0;
    int16_t SourceType = 0;
    int16_t SourceID = 0;
    int16_t ChannelID = 0;
    int16_t ServerID = 0;
    int16_t DeviceAddress = -1;
    int16_t Partition = -1;
    uint32_t DeviceNumber = 0xFFFFFFFFu;
    uint32_t ObjectNumber = 0xFFFFFFFFu;
    int16_t SensorNumber = -1;
    int16_t PinNumber = -1;
    int16_t KeyNumber = -1;
    std::vector<uint8_t> Data;

protected:
    bool Fields(CRecordSerializer& s) override;
};

class CRV_ObjectData : public TRecord<CRV_ObjectData> {
public:
    static constexpr const char* kXmlName = "object";
    uint32_t ID = 0;
    uint32_t Group = 0;
    uint32_t Number = 0;
    uint32_t ExternalNumber = 0;
    uint32_t DeviceID = 0;
    uint32_t Partition = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;
    uint32_t LiveTimeout = 0;
    uint32_t ScheduleInterval = 0;
    std::string Name;
    std::string Descr;
    std::string Password;
    std::string Settings;
    std::vector<uint8_t> Data;
    uint32_t State = 0;
    uint32_t StateMask = 0;
    uint32_t DynamicState = 0;
    uint32_t MessageID = 0;
    uint32_t Key = 0xFFFFFFFFu;
    RvTime CaptureDateTime = MakeCurrentTime();

protected:
    bool Fields(CRecordSerializer& s) override;
};

class CRV_DeviceData : public TRecord<CRV_DeviceData> {
public:
    static constexpr const char* kXmlName = "device";
    uint32_t ID = 0;
    uint32_t Number = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;
    std::string Name;
    std::string Descr;
    std::string Password;
    std::string Settings;
    std::string Info;
    std::vector<uint8_t> Data;
    uint32_t State = 0;
    RvTime CaptureDateTime = MakeCurrentTime();

protected:
    bool Fields(CRecordSerializer& s) override;
};

class CRV_ObjectGroupData : public TRecord<CRV_ObjectGroupData> {
public:
    static constexpr const char* kXmlName = "objectgroup";
    uint32_t ID = 0;
    uint32_t Type = 0;
    std::string Name;
    std::string Descr;
    std::string Settings;
    uint32_t AutoProcess = 0;
    uint32_t ServerID = 0;
    uint32_t Number = 0;
    uint32_t ExternalNumber = 0;

protected:
    bool Fields(CRecordSerializer& s) override;
};

class CRV_PinData : public TRecord<CRV_PinData> {
public:
    static constexpr const char* kXmlName = "pin";
    uint32_t ID = 0;
    uint32_t ObjectID = 0;
    uint32_t Index = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;  // bit 0: pin events of subtypes 0 to 2, bit 1: of any other subtype
    std::string Name;
    std::string inExpr;
    std::string outExpr;
    std::string Settings;
    uint32_t State = 0;
    uint32_t DynamicState = 0;
    std::string Value;

protected:
    bool Fields(CRecordSerializer& s) override;
};

// Sensors and clients share one field list.
struct SensorFields {
    uint32_t ID = 0;
    uint32_t Number = 0;
    uint32_t ObjectID = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;
    std::string Name;
    std::string Settings;
    uint32_t State = 0;

    bool Walk(CRecordSerializer& s);
};

class CRV_SensorData : public TRecord<CRV_SensorData>, public SensorFields {
public:
    static constexpr const char* kXmlName = "sensor";

protected:
    bool Fields(CRecordSerializer& s) override { return Walk(s); }
};

class CRV_ClientData : public TRecord<CRV_ClientData>, public SensorFields {
public:
    static constexpr const char* kXmlName = "client";

protected:
    bool Fields(CRecordSerializer& s) override { return Walk(s); }
};

class CRV_ScheduleData : public TRecord<CRV_ScheduleData> {
public:
    static constexpr const char* kXmlName = "schedule";
    uint32_t ID = 0;
    uint32_t Number = 0;
    uint32_t ObjectID = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;
    std::string Name;
    std::string Settings;
    RvTime Time = MakeCurrentTime();
    uint32_t DayOfWeek = 0;
    uint32_t State = 0;

protected:
    bool Fields(CRecordSerializer& s) override;
};

class CRV_ImageData : public TRecord<CRV_ImageData> {
public:
    static constexpr const char* kXmlName = "image";
    uint32_t ID = 0;
    uint32_t Number = 0;
    uint32_t ObjectID = 0;
    uint32_t Type = 0;
    uint32_t Flags = 0;
    std::string Name;
    std::string Descr;
    std::string Settings;
    std::string Objects;
    std::vector<uint8_t> Data;

protected:
    bool Fields(CRecordSerializer& s) override;
};

// The record of the library's own description (rvc_GetInfo); XML only.
class CRV_InfoData : public TRecord<CRV_InfoData> {
public:
    static constexpr const char* kXmlName = "info";
    std::string Name;
    std::string Description;
    std::string Version;

protected:
    bool Fields(CRecordSerializer& s) override;
};

// The record of pushes 1012 to 1014: binary only, no XML form.
struct CRV_PlainData {
    uint32_t RecordKey = 0;
    uint32_t Word1 = 0, Word2 = 0, Word3 = 0, Word4 = 0, Word5 = 0xFFFFFFFFu;
    uint32_t Word6 = 0, Word7 = 0, Word8 = 0, Word9 = 5;
    std::string Text1;
    std::string Text2;
    std::vector<uint8_t> Data;
    uint32_t Status = 0;  // 2: an entry that a delete push may remove
    uint32_t Word10 = 0;
    RvTime RecordTime = MakeCurrentTime();

    bool Load(CByteBuffer& buffer);
    bool Save(CByteBuffer& buffer) const;
    bool CopyFrom(const CRV_PlainData& other);

private:
    bool Walk(CRecordSerializer& s);
};

// Reads records one after another from the rest of a body until the next one cannot be read
// completely; the incomplete tail is dropped. At most `limit` records.
template <class T>
std::vector<std::unique_ptr<T>> LoadRecords(CByteBuffer& body, size_t limit = SIZE_MAX) {
    std::vector<std::unique_ptr<T>> records;
    while (records.size() < limit && body.GetRemaining() != 0) {
        auto record = std::make_unique<T>();
        CRecordSerializer reader(body);
        if (!record->Load(reader)) {
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace rvc
