// The station client library's records: read from the binary form of answers and pushes, saved
// back to the same bytes, rendered as the XML texts the program reads, and read from that XML.
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Records.h"
#include "XmlRender.h"
#include "base/ByteBuffer.h"
#include "station/ServerText.h"

namespace {

using namespace rvc;

// Saves the record through a CRecordSerializer that writes into a fresh buffer and returns the
// bytes as a string, so two records compare by what they save; a record that cannot save fails the
// check.
std::string BinaryOf(const CRV_Record& record) {
    CByteBuffer buffer;
    CRecordSerializer writer(buffer);
    fuzz::Check(record.Save(writer), "a record does not save in binary form");
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()};
}

// The record read back from its rendered XML, as the library's XML reader reads it; null when
// the text holds no record.
std::unique_ptr<CRV_Record> FromXml(const CRV_Record& kind, const std::string& text) {
    TiXmlDocument document;
    // No encoding is fixed here, so TinyXML goes by what the text itself declares, as the
    // library's reader does.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    TiXmlElement* list = document.RootElement();
    // Only the first child of the root with the kind's XML name is taken; a text with no root
    // gives null without touching a missing element.
    TiXmlElement* element = list != nullptr ? list->FirstChildElement(kind.GetXmlName()) : nullptr;
    // A parse error counts as no record even when an element was found before it.
    if (document.Error() || element == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CRV_Record> record = kind.Create();
    CRecordSerializer reader(*element);
    // The same serializer type both writes and reads; SetLoading(true) turns it to reading values
    // out of the element.
    reader.SetLoading(true);
    return record->Load(reader) ? std::move(record) : nullptr;
}

// Three properties per record: saved bytes load back and save to the same bytes, the rendered XML
// is readable by the program after ServerXmlToUtf8, and reading and rendering XML reaches a fixed
// point after one trip.
void CheckRecord(const CRV_Record& record) {
    const std::string bytes = BinaryOf(record);
    CByteBuffer buffer = CByteBuffer::Copy(bytes.data(), bytes.size());
    std::unique_ptr<CRV_Record> copy = record.Create();
    CRecordSerializer reader(buffer);
    // The check compares the copy's saved bytes with the first save, not fields, so every saved
    // field takes part.
    fuzz::Check(copy->Load(reader) && BinaryOf(*copy) == bytes,
                "a record does not load back from its binary form");

    const std::string xml = RenderRecord(record);
    fuzz::Check(!xml.empty(), "a record does not render as XML");
    TiXmlDocument program;
    fuzz::Check(ParseUtf8Xml(ServerXmlToUtf8(xml), program),
                "the program cannot read a rendered record", xml);
    // XML condenses blanks, so the first trip may change a text; the second changes nothing.
    const std::unique_ptr<CRV_Record> once = FromXml(record, xml);
    fuzz::Check(once != nullptr, "a rendered record does not load", xml);
    // The second trip is compared with the first trip's rendering, not the original's, because
    // only the first may change texts.
    const std::string onceXml = RenderRecord(*once);
    const std::unique_ptr<CRV_Record> twice = FromXml(record, onceXml);
    fuzz::Check(twice != nullptr && RenderRecord(*twice) == onceXml,
                "a record read from XML renders other XML", onceXml);
}

template <class T>
void LoadAndCheck(CByteBuffer& body) {
    // Every record that LoadRecords reads from the body is checked; a body that yields none checks
    // nothing.
    for (const std::unique_ptr<T>& record : LoadRecords<T>(body, 4)) {
        CheckRecord(*record);
    }
}

// The plain record loads and saves straight on a byte buffer, without a serializer.
void LoadPlain(CByteBuffer& body) {
    CRV_PlainData record;
    if (!record.Load(body)) {
        return;
    }
    CByteBuffer saved;
    fuzz::Check(record.Save(saved), "a plain record does not save");
    // Rewinding makes the second load read what was just written from its start.
    saved.Rewind();
    CRV_PlainData again;
    CByteBuffer resaved;
    // The two saves are compared rather than save and input, since the body may hold bytes past
    // the record that Load never reads.
    fuzz::Check(
        again.Load(saved) && again.Save(resaved) &&
            resaved.Bytes().size() == saved.Bytes().size() &&
            std::equal(resaved.Bytes().begin(), resaved.Bytes().end(), saved.Bytes().begin()),
        "a plain record does not load back from its binary form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const uint8_t kind = input.Byte();
    const std::span<const uint8_t> rest = input.Rest();
    CByteBuffer body = CByteBuffer::View(rest.data(), rest.size());
    // The first byte picks the record type by its value modulo 10: 0 to 8 one type each, 9 the
    // plain record; for example 23 gives 3, the object group, and 19 gives the plain record.
    switch (kind % 10) {
        case 0:
            LoadAndCheck<CRV_EventData>(body);
            break;
        case 1:
            LoadAndCheck<CRV_ObjectData>(body);
            break;
        case 2:
            LoadAndCheck<CRV_DeviceData>(body);
            break;
        case 3:
            LoadAndCheck<CRV_ObjectGroupData>(body);
            break;
        case 4:
            LoadAndCheck<CRV_PinData>(body);
            break;
        case 5:
            LoadAndCheck<CRV_SensorData>(body);
            break;
        case 6:
            LoadAndCheck<CRV_ClientData>(body);
            break;
        case 7:
            LoadAndCheck<CRV_ScheduleData>(body);
            break;
        case 8:
            LoadAndCheck<CRV_ImageData>(body);
            break;
        default:
            LoadPlain(body);
            break;
    }
    return 0;
}
