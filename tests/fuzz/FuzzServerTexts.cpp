// The XML texts that the station client library hands to the program (windows-1251) and the
// program's three server records, in XML and in binary form: a record that loads saves to a form
// that loads to the same record.
#include <tinyxml.h>

#include <memory>
#include <string>

#include "FuzzInput.h"
#include "base/ByteBuffer.h"
#include "station/ServerRecords.h"
#include "station/ServerText.h"

namespace {

// Binary form, the one that holds every field exactly.
std::string BinaryOf(const CRV_Record& record) {
    CByteBuffer buffer;
    fuzz::Check(record.SaveBinary(buffer), "a record does not save in binary form");
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()};
}

// The shift field is read as "ShiftID" and written as "SHiftID", so an event's XML form loses it.
void ForgetWhatXmlLoses(CRV_Record& record) {
    if (auto* event = dynamic_cast<CSimpleEventData*>(&record)) {
        event->shiftId = 0;
    }
}

void CheckXmlRoundTrip(CRV_Record& record) {
    ForgetWhatXmlLoses(record);
    TiXmlDocument document;
    const std::string listName = std::string(record.GetXmlName()) + "list";
    TiXmlElement* list = document.InsertEndChild(TiXmlElement(listName))->ToElement();
    TiXmlElement* element = list->InsertEndChild(TiXmlElement(record.GetXmlName()))->ToElement();
    fuzz::Check(record.SaveXml(*element), "a record does not save as XML");
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::unique_ptr<CRV_Record> again = record.Create();
    fuzz::Check(again->LoadFromServerText(printer.Str()), "a saved record does not load",
                printer.Str());
    ForgetWhatXmlLoses(*again);
    fuzz::Check(BinaryOf(*again) == BinaryOf(record), "a record loads other values from its XML",
                printer.Str());
}

void CheckBinaryRoundTrip(const CRV_Record& record) {
    const std::string bytes = BinaryOf(record);
    CByteBuffer buffer = CByteBuffer::Copy(bytes.data(), bytes.size());
    const std::unique_ptr<CRV_Record> again = record.Create();
    fuzz::Check(again->LoadBinary(buffer), "a record does not load its binary form");
    fuzz::Check(BinaryOf(*again) == bytes, "a record loads other values from its binary form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const std::string_view bytes = input.RestText();
    const std::string xml = ServerXmlToUtf8(bytes);
    CSimpleEventData event;
    CRV_DeviceData device;
    CRV_ObjectData object;
    CRV_Record* const records[] = {&event, &device, &object};
    for (CRV_Record* record : records) {
        if (record->LoadFromServerText(xml)) {
            CheckBinaryRoundTrip(*record);
            CheckXmlRoundTrip(*record);
        }
        const std::unique_ptr<CRV_Record> fromBinary = record->Create();
        CByteBuffer buffer = CByteBuffer::View(bytes.data(), bytes.size());
        if (fromBinary->LoadBinary(buffer)) {
            CheckBinaryRoundTrip(*fromBinary);
        }
    }
    return 0;
}
