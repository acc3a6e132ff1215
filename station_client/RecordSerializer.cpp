/*
 * Converts record fields between the wire form in a CByteBuffer and text held in named `var` child
 * elements of a TinyXML element, in whichever direction the loading flag selects. Each public
 * field operation first checks which medium the serializer was built on, then reads or writes.
 * Text written to or read from XML is converted between windows-1251 and UTF-8 unless it is pure
 * ASCII or the document declares windows-1251. Binary strings and Data blocks are length-prefixed,
 * and on loading they are checked against the bytes remaining before anything is copied.
 */
#include "RecordSerializer.h"

#include <tinyxml.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <new>

#include "base/Config.h"
#include "base/Cp1251.h"
#include "base/TextHelpers.h"

namespace rvc {

// The year is split little-endian over two bytes, e.g. 2024 = 0x07E8 gives 0xE8 then 0x07; tm_mon
// counts from 0, so one is added.
RvTime MakeCurrentTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    return RvTime{static_cast<uint8_t>(local.tm_sec),     static_cast<uint8_t>(local.tm_min),
                  static_cast<uint8_t>(local.tm_hour),    static_cast<uint8_t>(local.tm_mday),
                  static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(year & 0xFF),
                  static_cast<uint8_t>(year >> 8),        0};
}

std::string BytesToUpperHex(const uint8_t* bytes, size_t count) {
    std::string text;
    BytesToHex(bytes, count, text);
    return text;
}

bool UpperHexToBytes(const std::string& text, uint8_t* out, size_t count) {
    // Two digits per byte, so for count 8 a text of 17 or more digits is refused.
    if (text.size() > 2 * count) {
        return false;
    }
    // An odd last digit is ignored, but it must still be a hex digit.
    if (text.size() % 2 != 0 && !std::isxdigit(static_cast<unsigned char>(text.back()))) {
        return false;
    }
    return HexToBytes(text, out, count);
}

namespace {

template <class T>
std::string Decimal(T value) {
    // 24 characters hold any integer of up to 64 bits with its sign, so to_chars cannot run out of
    // room here.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    return std::string(digits, end);
}

// Whether the element's document opens with a declaration of windows-1251: texts of such a
// document are stored as they are; texts of any other document are UTF-8.
bool IsCp1251Document(const TiXmlElement& element) {
    const TiXmlDocument* document = element.GetDocument();
    if (document == nullptr || document->FirstChild() == nullptr) {
        return false;
    }
    const TiXmlDeclaration* declaration = document->FirstChild()->ToDeclaration();
    if (declaration == nullptr) {
        return false;
    }
    std::string encoding = declaration->Encoding();
    // Lower-cased first so that any spelling of the declared name compares equal; only the
    // document's first node is looked at as the declaration.
    ToLowerRussian(encoding);
    return encoding == "windows-1251";
}

// Pure ASCII text is the same bytes in windows-1251 and UTF-8, so callers skip the conversion when
// this is false.
bool HasHighByte(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CRecordSerializer::ReadBinaryU32(uint32_t& value) {
    return buffer_->ReadU32(value);
}

bool CRecordSerializer::WriteXmlText(const char* name, const std::string& text) {
    // The stored text is converted once, before the lookup, so each of the three paths below
    // writes the same bytes.
    std::string stored =
        HasHighByte(text) && !IsCp1251Document(*element_) ? Cp1251ToUtf8(text) : text;
    // Only the first `var` with a matching name is updated; later duplicates keep their old text.
    for (TiXmlElement* var = element_->FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName == nullptr || std::strcmp(varName, name) != 0) {
            continue;
        }
        for (TiXmlNode* child = var->FirstChild(); child != nullptr; child = child->NextSibling()) {
            // The first text child is replaced in place, so any other children of the element stay
            // as they were.
            if (TiXmlText* textNode = child->ToText()) {
                textNode->SetValue(stored);
                return true;
            }
        }
        var->LinkEndChild(new TiXmlText(stored));  // owned by the document from here on
        return true;
    }
    // No matching `var` exists yet: a local element is built and InsertEndChild adds a copy of it,
    // returning null on failure.
    TiXmlElement var("var");
    var.SetAttribute("name", name);
    var.InsertEndChild(TiXmlText(stored));
    return element_->InsertEndChild(var) != nullptr;
}

std::string CRecordSerializer::ReadXmlText(const char* name) const {
    // A matching `var` without a text child does not end the search; a later `var` of the same
    // name can still supply the text.
    for (const TiXmlElement* var = element_->FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName == nullptr || std::strcmp(varName, name) != 0) {
            continue;
        }
        for (const TiXmlNode* child = var->FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            if (const TiXmlText* textNode = child->ToText()) {
                std::string text = textNode->ValueStr();
                return HasHighByte(text) && !IsCp1251Document(*element_) ? Utf8ToCp1251(text)
                                                                         : text;
            }
        }
    }
    // A missing field reads as an empty string, which the numeric readers then parse as their
    // default result.
    return {};
}

bool CRecordSerializer::XmlU32(const char* name, uint32_t& value, bool asUnsigned) {
    if (loading_) {
        // Loading from XML always succeeds; the 64-bit result is truncated to 32 bits, so -1
        // becomes 0xFFFFFFFF.
        value = static_cast<uint32_t>(LeadingInt64(ReadXmlText(name)));
        return true;
    }
    // The same bits are written either way: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
    // when unsigned.
    return WriteXmlText(name, asUnsigned ? Decimal(value) : Decimal(static_cast<int32_t>(value)));
}

bool CRecordSerializer::U32(const char* name, uint32_t& value) {
    if (element_ != nullptr) {
        return XmlU32(name, value, false);
    }
    // In binary form the signed and unsigned variants are identical: four bytes through the
    // buffer.
    return loading_ ? ReadBinaryU32(value) : buffer_->AppendU32(value);
}

bool CRecordSerializer::U32Unsigned(const char* name, uint32_t& value) {
    if (element_ != nullptr) {
        return XmlU32(name, value, true);
    }
    return loading_ ? ReadBinaryU32(value) : buffer_->AppendU32(value);
}

bool CRecordSerializer::I16(const char* name, int16_t& value) {
    if (element_ != nullptr) {
        if (loading_) {
            value = static_cast<int16_t>(LeadingInt64(ReadXmlText(name)));
            return true;
        }
        return WriteXmlText(name, Decimal(value));
    }
    if (loading_) {
        uint16_t raw = 0;
        if (!buffer_->ReadU16(raw)) {
            return false;
        }
        // The 16 bits are reinterpreted, so 0xFFFF on the wire loads as -1.
        value = static_cast<int16_t>(raw);
        return true;
    }
    return buffer_->AppendU16(static_cast<uint16_t>(value));
}

bool CRecordSerializer::String(const char* name, std::string& value) {
    if (element_ != nullptr) {
        if (loading_) {
            value = ReadXmlText(name);
            return true;
        }
        return WriteXmlText(name, value);
    }
    if (!loading_) {
        // Binary form: a u32 byte count followed by the raw bytes, with no terminator.
        return buffer_->AppendU32(static_cast<uint32_t>(value.size())) &&
               buffer_->AppendBytes(value.data(), value.size());
    }
    // The count is checked against the bytes really there before anything is allocated; a
    // string that is not wholly there leaves the position where it began.
    if (buffer_->GetRemaining() < 4) {
        return false;
    }
    const uint8_t* p = buffer_->GetCurrent();
    // Little-endian count, e.g. bytes 05 00 00 00 give 5.
    const uint32_t count = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    // Subtracting 4 from the remainder (known to be at least 4) rather than adding 4 to count
    // keeps a count near 0xFFFFFFFF from overflowing.
    if (buffer_->GetRemaining() - 4 < count) {
        return false;
    }
    value.assign(reinterpret_cast<const char*>(p + 4), count);
    // The position moves only after the whole string has been copied.
    return buffer_->Skip(4 + size_t{count});
}

bool CRecordSerializer::Time(const char* name, RvTime& value) {
    if (element_ != nullptr) {
        if (loading_) {
            RvTime parsed = value;  // a shorter text fills only the leading bytes
            // A parse failure leaves `value` untouched, because only the copy was written.
            if (!UpperHexToBytes(ReadXmlText(name), parsed.data(), parsed.size())) {
                return false;
            }
            value = parsed;
            return true;
        }
        return WriteXmlText(name, BytesToUpperHex(value.data(), value.size()));
    }
    // Binary form is always exactly the 8 bytes, with no length prefix.
    return loading_ ? buffer_->ReadBytes(value.data(), value.size())
                    : buffer_->AppendBytes(value.data(), value.size());
}

bool CRecordSerializer::Data(std::vector<uint8_t>& data) {
    // On saving, DataSize comes from the vector; on loading, U32 overwrites this with the stored
    // count.
    uint32_t size = static_cast<uint32_t>(data.size());
    if (!loading_) {
        // DataSize goes through U32, so in XML it is written as signed decimal.
        if (!U32("DataSize", size)) {
            return false;
        }
        if (element_ != nullptr) {
            return WriteXmlText("Data", BytesToUpperHex(data.data(), data.size()));
        }
        return buffer_->AppendBytes(data.data(), data.size());
    }
    if (!U32("DataSize", size)) {
        return false;
    }
    // Cleared before any read, so every failure below leaves `data` empty.
    data.clear();
    if (size == 0) {
        return true;
    }
    try {
        if (element_ != nullptr) {
            // Zero-filled first, so a hex text shorter than 2 * size leaves the trailing bytes
            // zero; the size comes only from the text, and a huge size can throw bad_alloc, caught
            // below.
            std::vector<uint8_t> bytes(size, 0);
            if (!UpperHexToBytes(ReadXmlText("Data"), bytes.data(), bytes.size())) {
                return false;
            }
            data = std::move(bytes);
            return true;
        }
        // The size is checked against the bytes really there before anything is allocated.
        if (buffer_->GetRemaining() < size) {
            return false;
        }
        // The bytes are copied out of the buffer before Skip moves past them.
        data.assign(buffer_->GetCurrent(), buffer_->GetCurrent() + size);
        return buffer_->Skip(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace rvc
