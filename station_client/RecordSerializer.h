#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"

class TiXmlElement;

namespace rvc {

// An 8-byte time of the server, kept as the bytes received. Times the library makes itself hold
// second, minute, hour, day, month, year (u16 little-endian) and a zero byte.
using RvTime = std::array<uint8_t, 8>;
RvTime MakeCurrentTime();

// Walks the fields of a record in one direction through one medium: the wire form in a byte
// buffer, or `var` elements of an XML element. Each field operation takes the field's name
// (used in XML mode only) and returns false when the field cannot be read or written.
class CRecordSerializer {
public:
    explicit CRecordSerializer(CByteBuffer& buffer) : buffer_(&buffer) {}
    explicit CRecordSerializer(TiXmlElement& element) : element_(&element) {}

    void SetLoading(bool loading) { loading_ = loading; }
    bool IsLoading() const { return loading_; }
    bool IsXml() const { return element_ != nullptr; }

    // XML text: the value taken as signed 32-bit.
    bool U32(const char* name, uint32_t& value);
    // XML text: the value in unsigned decimal (the event's ID).
    bool U32Unsigned(const char* name, uint32_t& value);
    bool I16(const char* name, int16_t& value);
    // The bytes of the text, windows-1251 as on the wire.
    bool String(const char* name, std::string& value);
    bool Time(const char* name, RvTime& value);
    // The field pair DataSize (u32) and Data (exactly DataSize raw bytes).
    bool Data(std::vector<uint8_t>& data);

private:
    bool ReadBinaryU32(uint32_t& value);
    bool WriteXmlText(const char* name, const std::string& text);
    std::string ReadXmlText(const char* name) const;
    bool XmlU32(const char* name, uint32_t& value, bool asUnsigned);

    CByteBuffer* buffer_ = nullptr;
    TiXmlElement* element_ = nullptr;
    bool loading_ = true;
};

// Upper-case hex pairs of the bytes.
std::string BytesToUpperHex(const uint8_t* bytes, size_t count);
// Hex pairs (either case) into the leading bytes of `out`; an odd last digit is ignored. False
// when the text holds more than 2 * count digits or a character that is no hex digit.
bool UpperHexToBytes(const std::string& text, uint8_t* out, size_t count);

}  // namespace rvc
