/*
 * Provides the four back ends of the record field interface, together with helpers that build the
 * 8-byte server time. A record's Exchange makes the same sequence of field calls on any back end.
 * The XML pair finds or creates `var` children by name and stores values as text. The binary pair
 * reads from or appends to a CByteBuffer and uses no names at all, so in binary the order of calls
 * alone gives the layout. Readers fill the references they are given, and writers only read them.
 */
#include "station/ServerRecordFields.h"

#include <tinyxml.h>

#include <cstring>

#include "base/ByteBuffer.h"
#include "base/Config.h"
#include "base/TextHelpers.h"

ServerTime MakeServerTime(const std::tm& local) {
    // tm_year counts from 1900 and tm_mon runs 0 to 11; the month is stored 1 to 12, so January's
    // tm_mon 0 becomes 1. The year is split into a low byte (5) and a high byte (6).
    const auto year = static_cast<uint16_t>(local.tm_year + 1900);
    return ServerTime{static_cast<uint8_t>(local.tm_sec),     static_cast<uint8_t>(local.tm_min),
                      static_cast<uint8_t>(local.tm_hour),    static_cast<uint8_t>(local.tm_mday),
                      static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(year & 0xFF),
                      static_cast<uint8_t>(year >> 8),        0};
}

ServerTime GetLocalServerTime() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local tm rather than a shared static one.
    std::tm local{};
    ::localtime_r(&now, &local);
    return MakeServerTime(local);
}

// ---- XML ----

std::string CXmlFieldReader::ValueOf(const char* name) const {
    // A linear search in which the first `var` with a matching name wins. A missing name and an
    // empty text both give an empty string.
    for (const TiXmlElement* var = element_.FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName != nullptr && std::strcmp(varName, name) == 0) {
            // An element with no text child has no text, which reads as empty.
            const char* text = var->GetText();
            return text != nullptr ? text : "";
        }
    }
    return {};
}

bool CXmlFieldReader::U32(const char* name, uint32_t& value) {
    // A decimal with an optional sign, kept in 32 bits: "-1" and "4294967295" are the same.
    value = static_cast<uint32_t>(static_cast<uint64_t>(LeadingInt64(ValueOf(name))));
    // Always true, so a value that is not a number never stops the walk.
    return true;
}

bool CXmlFieldReader::I16(const char* name, int16_t& value) {
    // Only the low 16 bits are kept: "40000" becomes 0x9C40, which is -25536, and "65535" reads as
    // -1.
    value = static_cast<int16_t>(static_cast<uint16_t>(LeadingInt64(ValueOf(name))));
    return true;
}

bool CXmlFieldReader::Text(const char* name, std::string& value) {
    value = ValueOf(name);
    return true;
}

bool CXmlFieldReader::Time(const char* name, ServerTime& value) {
    // Cleared before the conversion, and the result of HexToBytes is the field's result.
    value = {};
    return HexToBytes(ValueOf(name), value.data(), value.size());
}

bool CXmlFieldReader::Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) {
    uint32_t size = 0;
    // The size field is read first; its own result does not matter, since U32 always succeeds.
    U32(sizeName, size);
    const std::string hex = ValueOf(dataName);
    // Only the bytes the text holds are kept, so a size the text does not back allocates nothing.
    const size_t count = hex.size() / 2;
    if (count > size) {
        return false;
    }
    data.assign(count, 0);
    return HexToBytes(hex, data.data(), data.size());
}

void CXmlFieldWriter::SetVar(const char* name, const std::string& text) {
    TiXmlElement* target = nullptr;
    for (TiXmlElement* var = element_.FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName != nullptr && std::strcmp(varName, name) == 0) {
            target = var;
            break;
        }
    }
    if (target == nullptr) {
        TiXmlElement var("var");
        var.SetAttribute("name", name);
        // InsertEndChild stores a copy of the temporary element, and `target` points at that copy.
        target = element_.InsertEndChild(var)->ToElement();
    }
    // Removes the old text, so the new value replaces it and is not appended.
    target->Clear();
    target->InsertEndChild(TiXmlText(text));
}

bool CXmlFieldWriter::U32(const char* name, uint32_t& value) {
    // A 32-bit value is written unsigned, so a field read as "-1" is written back as "4294967295".
    SetVar(name, std::to_string(value));
    return true;
}

bool CXmlFieldWriter::I16(const char* name, int16_t& value) {
    // Written signed, as "-1"; the reader accepts either form.
    SetVar(name, std::to_string(value));
    return true;
}

bool CXmlFieldWriter::Text(const char* name, std::string& value) {
    SetVar(name, value);
    return true;
}

bool CXmlFieldWriter::Time(const char* name, ServerTime& value) {
    std::string hex;
    BytesToHex(value.data(), value.size(), hex);
    SetVar(name, hex);
    return true;
}

bool CXmlFieldWriter::Data(const char* sizeName, const char* dataName, std::vector<uint8_t>& data) {
    // The size is taken from the bytes themselves, so the size `var` and the hex text always
    // agree.
    auto size = static_cast<uint32_t>(data.size());
    U32(sizeName, size);
    std::string hex;
    BytesToHex(data.data(), data.size(), hex);
    SetVar(dataName, hex);
    return true;
}

// ---- Binary ----

bool CBinaryFieldReader::U32(const char*, uint32_t& value) {
    // On failure the result is whatever the buffer reports, and no further field is read.
    return buffer_.ReadU32(value);
}

bool CBinaryFieldReader::I16(const char*, int16_t& value) {
    uint16_t bits = 0;
    if (!buffer_.ReadU16(bits)) {
        return false;
    }
    // The bit pattern is kept: 0xFFFF reads as -1.
    value = static_cast<int16_t>(bits);
    return true;
}

bool CBinaryFieldReader::CountedBytes(std::vector<uint8_t>& bytes) {
    // Read ahead on a view, so that a count larger than what remains moves nothing.
    CByteBuffer ahead = CByteBuffer::View(buffer_.GetCurrent(), buffer_.GetRemaining());
    uint32_t count = 0;
    // Example: with 10 bytes left and a count of 8, only 6 remain after the count, so the read
    // fails and `buffer_` stays at the count.
    if (!ahead.ReadU32(count) || ahead.GetRemaining() < count) {
        return false;
    }
    bytes.assign(ahead.GetCurrent(), ahead.GetCurrent() + count);
    // The real cursor moves past the 4-byte count and the payload only after both have been
    // checked.
    return buffer_.Skip(4 + static_cast<size_t>(count));
}

bool CBinaryFieldReader::Text(const char*, std::string& value) {
    std::vector<uint8_t> bytes;
    if (!CountedBytes(bytes)) {
        return false;
    }
    // The bytes are kept as they are, with no conversion of their encoding.
    value.assign(bytes.begin(), bytes.end());
    return true;
}

bool CBinaryFieldReader::Time(const char*, ServerTime& value) {
    // Exactly 8 raw bytes, with no count in front.
    return buffer_.ReadBytes(value.data(), value.size());
}

bool CBinaryFieldReader::Data(const char*, const char*, std::vector<uint8_t>& data) {
    return CountedBytes(data);
}

bool CBinaryFieldWriter::CountedBytes(const void* bytes, size_t count) {
    // A length above 32 bits fails before anything is appended.
    return count <= UINT32_MAX && buffer_.AppendU32(static_cast<uint32_t>(count)) &&
           buffer_.AppendBytes(bytes, count);
}

bool CBinaryFieldWriter::U32(const char*, uint32_t& value) {
    return buffer_.AppendU32(value);
}

bool CBinaryFieldWriter::I16(const char*, int16_t& value) {
    // The bit pattern goes out unchanged: -1 is written as 0xFFFF.
    return buffer_.AppendU16(static_cast<uint16_t>(value));
}

bool CBinaryFieldWriter::Text(const char*, std::string& value) {
    return CountedBytes(value.data(), value.size());
}

bool CBinaryFieldWriter::Time(const char*, ServerTime& value) {
    // Written with no count, mirroring the reader's fixed 8 bytes.
    return buffer_.AppendBytes(value.data(), value.size());
}

bool CBinaryFieldWriter::Data(const char*, const char*, std::vector<uint8_t>& data) {
    return CountedBytes(data.data(), data.size());
}
