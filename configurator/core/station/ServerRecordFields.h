#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CByteBuffer;
class TiXmlElement;

// An 8-byte time of the station server: byte 0 second, 1 minute, 2 hour, 3 day, 4 month, 5 and 6
// the year (little-endian), 7 zero.
using ServerTime = std::array<uint8_t, 8>;

ServerTime MakeServerTime(const std::tm& local);
// The local time now.
ServerTime GetLocalServerTime();

// The one field interface through which the server record classes are read and written. A
// record walks its fields in a fixed order; the back end either reads them (and fills the
// references) or writes them. Every operation returns false when the field cannot be read or
// written, which ends the walk.
class CRecordFields {
public:
    virtual ~CRecordFields() = default;

    virtual bool IsReading() const = 0;
    virtual bool U32(const char* name, uint32_t& value) = 0;
    virtual bool I16(const char* name, int16_t& value) = 0;
    virtual bool Text(const char* name, std::string& value) = 0;
    virtual bool Time(const char* name, ServerTime& value) = 0;
    // A byte field: its size under `sizeName`, then the bytes under `dataName`.
    virtual bool Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) = 0;
};

// Reads the `var` children of a record element: attribute `name` the field name, the text its
// value (numbers in decimal, bytes and times as hex pairs in either case). A missing `var` reads
// as 0, an empty text or no bytes; a hex text that is not hex or too long for its field fails.
class CXmlFieldReader : public CRecordFields {
public:
    explicit CXmlFieldReader(const TiXmlElement& element) : element_(element) {}

    bool IsReading() const override { return true; }
    bool U32(const char* name, uint32_t& value) override;
    bool I16(const char* name, int16_t& value) override;
    bool Text(const char* name, std::string& value) override;
    bool Time(const char* name, ServerTime& value) override;
    bool Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) override;

private:
    std::string ValueOf(const char* name) const;

    const TiXmlElement& element_;
};

// Writes fields as `var` children of a record element (32-bit numbers in unsigned decimal,
// 16-bit numbers signed, bytes and times as upper-case hex pairs); an existing `var` of the same
// name gets the new text.
class CXmlFieldWriter : public CRecordFields {
public:
    explicit CXmlFieldWriter(TiXmlElement& element) : element_(element) {}

    bool IsReading() const override { return false; }
    bool U32(const char* name, uint32_t& value) override;
    bool I16(const char* name, int16_t& value) override;
    bool Text(const char* name, std::string& value) override;
    bool Time(const char* name, ServerTime& value) override;
    bool Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) override;

private:
    void SetVar(const char* name, const std::string& text);

    TiXmlElement& element_;
};

// Reads the binary form from the buffer's cursor: little-endian numbers, a text as a 32-bit byte
// count and the bytes, a time as its 8 bytes, a byte field as its 32-bit size and the bytes. A
// field that does not fit in what remains fails and leaves the cursor where the field began.
class CBinaryFieldReader : public CRecordFields {
public:
    explicit CBinaryFieldReader(CByteBuffer& buffer) : buffer_(buffer) {}

    bool IsReading() const override { return true; }
    bool U32(const char* name, uint32_t& value) override;
    bool I16(const char* name, int16_t& value) override;
    bool Text(const char* name, std::string& value) override;
    bool Time(const char* name, ServerTime& value) override;
    bool Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) override;

private:
    bool CountedBytes(std::vector<uint8_t>& bytes);

    CByteBuffer& buffer_;
};

// Appends the binary form to a buffer.
class CBinaryFieldWriter : public CRecordFields {
public:
    explicit CBinaryFieldWriter(CByteBuffer& buffer) : buffer_(buffer) {}

    bool IsReading() const override { return false; }
    bool U32(const char* name, uint32_t& value) override;
    bool I16(const char* name, int16_t& value) override;
    bool Text(const char* name, std::string& value) override;
    bool Time(const char* name, ServerTime& value) override;
    bool Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) override;

private:
    bool CountedBytes(const void* bytes, size_t count);

    CByteBuffer& buffer_;
};
