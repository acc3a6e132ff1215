#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "station/ServerRecordFields.h"

class CByteBuffer;
class TiXmlElement;

// A record of the station server as the program reads it: one field list, walked in one order
// through the field interface, read and written in XML (the texts of the station client
// library) or in binary form. Texts inside a record are UTF-8.
class CRV_Record {
public:
    virtual ~CRV_Record() = default;

    // Reads every field in order; false at the first field that cannot be read. With
    // `skipState`, the state fields and the capture time are read and thrown away.
    bool Load(CRecordFields& fields, bool skipState = false);
    // Writes every field in order.
    bool Save(CRecordFields& fields) const;
    // Loads this record from the binary form that another record of the same class writes.
    bool CopyFrom(const CRV_Record& other);
    // A new empty record of the same class.
    virtual std::unique_ptr<CRV_Record> Create() const = 0;
    // The XML element name of the record ("event", "device", "object").
    virtual const char* GetXmlName() const = 0;

    bool LoadXml(const TiXmlElement& element, bool skipState = false);
    bool SaveXml(TiXmlElement& element) const;
    bool LoadBinary(CByteBuffer& buffer, bool skipState = false);
    bool SaveBinary(CByteBuffer& buffer) const;
    // Reads the first record element inside the list element (the XML name followed by "list")
    // of a station text already converted to UTF-8; false when the text does not parse or holds
    // no such record.
    bool LoadFromServerText(const std::string& text);

protected:
    // Walks the fields in their order; the back end reads into them or writes them out.
    virtual bool Exchange(CRecordFields& fields, bool skipState) = 0;
};

// One server event.
class CSimpleEventData : public CRV_Record {
public:
    std::unique_ptr<CRV_Record> Create() const override;
    const char* GetXmlName() const override { return "event"; }

    ServerTime dateTime{};
    ServerTime createDateTime{};
    uint32_t id = 0;
    int16_t type = -1;
    int16_t subType = -1;
    uint32_t deviceId = 0;
    uint32_t objectId = 0;
    uint32_t objectGroupId = 0;
    uint32_t messageId = 0;
    std::string info;
    uint32_t objectState = 0;
    uint32_t objectStateChange = 0;
    int16_t sourceType = 0;
    int16_t sourceId = 0;
    int16_t channelId = 0;
    int16_t channelNet = 0;
    int16_t serverId = 0;
    int16_t deviceAddress = -1;
    int16_t partition = -1;
    uint32_t deviceNumber = 0xFFFFFFFFu;
    uint32_t objectNumber = 0xFFFFFFFFu;
    int16_t sensorNumber = -1;
    int16_t pinNumber = -1;
    int16_t keyNumber = -1;
    uint32_t shiftId = 0;
    std::vector<uint8_t> data;

protected:
    bool Exchange(CRecordFields& fields, bool skipState) override;
};

// One server device.
class CRV_DeviceData : public CRV_Record {
public:
    CRV_DeviceData();

    std::unique_ptr<CRV_Record> Create() const override;
    const char* GetXmlName() const override { return "device"; }

    uint32_t id = 0;
    uint32_t number = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    std::string name;
    std::string descr;
    std::string password;
    std::string settings;
    std::string info;
    std::string signalInfo;
    std::vector<uint8_t> data;
    uint32_t state = 0;
    ServerTime captureDateTime{};

protected:
    bool Exchange(CRecordFields& fields, bool skipState) override;
};

// One server object (a guarded premises).
class CRV_ObjectData : public CRV_Record {
public:
    CRV_ObjectData();

    std::unique_ptr<CRV_Record> Create() const override;
    const char* GetXmlName() const override { return "object"; }

    uint32_t id = 0;
    uint32_t group = 0;
    uint32_t number = 0;
    uint32_t externalNumber = 0;
    uint32_t deviceId = 0;
    uint32_t partition = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t liveTimeout = 0;
    uint32_t scheduleInterval = 0;
    std::string name;
    std::string descr;
    std::string gbr;
    std::string password;
    std::string settings;
    std::string guid;
    std::vector<uint8_t> data;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    uint32_t dynamicState = 0;
    uint32_t messageId = 0;
    uint32_t key = 0xFFFFFFFFu;
    ServerTime captureDateTime{};
    std::vector<CSimpleEventData> events;

protected:
    bool Exchange(CRecordFields& fields, bool skipState) override;
};

// A fresh GUID (random, version 4) in upper-case hex without braces.
std::string MakeGuidText();
