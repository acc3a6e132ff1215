#include "XmlRender.h"

#include <tinyxml.h>

namespace rvc {

namespace {

// The document starts from this seed: the declaration as the library has always stored it (two
// blanks before the encoding and a plain ">" at the end), then the empty list element.
std::string SeedText(const std::string& listName) {
    return "<?xml version=\"1.0\"  encoding=\"windows-1251\">\r\n<" + listName + ">\r\n</" +
           listName + ">";
}

}  // namespace

std::string RenderRecordList(const std::string& kind, std::span<const CRV_Record* const> records) {
    const std::string listName = kind + "list";
    TiXmlDocument document;
    document.Parse(SeedText(listName).c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    TiXmlElement* list = document.Error() ? nullptr : document.FirstChildElement(listName);
    if (list == nullptr) {
        return {};
    }
    for (const CRV_Record* record : records) {
        TiXmlNode* node = list->InsertEndChild(TiXmlElement(record->GetXmlName()));
        if (node == nullptr || node->ToElement() == nullptr) {
            return {};
        }
        CRecordSerializer writer(*node->ToElement());
        if (!record->Save(writer)) {
            return {};
        }
    }
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\r\n");
    document.Accept(&printer);
    return printer.Str();
}

std::string RenderRecord(const CRV_Record& record) {
    const CRV_Record* one[] = {&record};
    return RenderRecordList(record.GetXmlName(), one);
}

}  // namespace rvc
