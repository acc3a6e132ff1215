#include "devices/XmlHelper.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "base/Config.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// CR LF and a lone CR become LF, as TinyXML reads files itself; in place.
void NormalizeLineEnds(std::string& text) {
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            text[out++] = text[i];
            continue;
        }
        text[out++] = '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    text.resize(out);
}

bool EqualsIgnoringAsciiCase(const char* a, std::string_view b) {
    size_t i = 0;
    for (; i < b.size(); ++i) {
        char x = a[i];
        if (x == '\0') {
            return false;
        }
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(x) != lower(b[i])) {
            return false;
        }
    }
    return a[i] == '\0';
}

}  // namespace

XmlLoadResult CXmlHelper::LoadXmlFile(const std::string& path) {
    Clear();
    ClearError();
    loadError_.clear();
    hasByteOrderMark_ = false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        const int error = errno;
        if (error == ENOENT) {
            return XmlLoadResult::kMissing;
        }
        loadError_ = std::system_category().message(error);
        return XmlLoadResult::kUnreadable;
    }
    return ParseXmlText(std::move(bytes)) ? XmlLoadResult::kLoaded : XmlLoadResult::kUnreadable;
}

bool CXmlHelper::ParseXmlText(std::string text) {
    Clear();
    ClearError();
    loadError_.clear();
    hasByteOrderMark_ = text.starts_with(kByteOrderMark);
    NormalizeLineEnds(text);
    Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (Error() || RootElement() == nullptr) {
        loadError_ = Error() ? std::string(ErrorDesc()) + " (строка " + std::to_string(ErrorRow()) +
                                   ", позиция " + std::to_string(ErrorCol()) + ")"
                             : std::string("нет ни одного элемента");
        Clear();
        ClearError();
        hasByteOrderMark_ = false;
        return false;
    }
    return true;
}

std::string CXmlHelper::ToXmlText() const {
    TiXmlPrinter printer;
    Accept(&printer);
    if (!hasByteOrderMark_) {
        return std::string(printer.Str());
    }
    std::string text(kByteOrderMark);
    text.append(printer.CStr(), printer.Size());
    return text;
}

bool CXmlHelper::SaveXmlFile(const std::string& path, std::string* error) const {
    return WriteFileAtomically(path, ToXmlText(), error);
}

TiXmlElement* CXmlHelper::GetList() {
    return FirstChildElement("list");
}

bool IsCp1251Document(const TiXmlDocument* document) {
    if (document == nullptr) {
        return false;
    }
    const TiXmlNode* first = document->FirstChild();
    const TiXmlDeclaration* declaration = first != nullptr ? first->ToDeclaration() : nullptr;
    return declaration != nullptr && declaration->Encoding() != nullptr &&
           EqualsIgnoringAsciiCase(declaration->Encoding(), "windows-1251");
}

bool GetXmlNodeText(const TiXmlNode* textNode, std::string& text) {
    text.clear();
    if (textNode == nullptr) {
        return false;
    }
    const std::string& stored = textNode->ValueStr();
    text = IsCp1251Document(textNode->GetDocument()) ? Cp1251ToUtf8(stored) : stored;
    return true;
}

void SetXmlNodeText(TiXmlNode* textNode, std::string_view value) {
    if (textNode == nullptr) {
        return;
    }
    if (IsCp1251Document(textNode->GetDocument())) {
        textNode->SetValue(Utf8ToCp1251(value));
    } else {
        textNode->SetValue(std::string(value));
    }
}

namespace {

template <typename Element>
Element* FindVar(Element* element, std::string_view name) {
    for (Element* var = element->FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName != nullptr && name == varName) {
            return var;
        }
    }
    return nullptr;
}

}  // namespace

void WriteXmlVar(TiXmlElement* listItem, std::string_view name, std::string_view value) {
    if (listItem == nullptr) {
        return;
    }
    TiXmlElement* var = FindVar(listItem, name);
    if (var == nullptr) {
        TiXmlElement element("var");
        element.SetAttribute("name", std::string(name));
        var = listItem->InsertEndChild(element)->ToElement();
    }
    TiXmlNode* text = var->FirstChild();
    if (text == nullptr) {
        text = var->InsertEndChild(TiXmlText(""));
    } else if (text->ToText() == nullptr) {
        text = var->InsertBeforeChild(text, TiXmlText(""));
    }
    SetXmlNodeText(text, value);
}

bool ReadXmlVar(const TiXmlElement* element, std::string_view name, std::string& value) {
    value.clear();
    if (element == nullptr) {
        return false;
    }
    const TiXmlElement* var = FindVar(element, name);
    if (var == nullptr) {
        return false;
    }
    GetXmlNodeText(GetFirstText(var), value);
    return true;
}

const TiXmlText* GetFirstText(const TiXmlElement* element) {
    const TiXmlNode* first = element != nullptr ? element->FirstChild() : nullptr;
    return first != nullptr ? first->ToText() : nullptr;
}

bool GetXmlItemId(const TiXmlElement* element, int& id) {
    const char* text = element != nullptr ? element->Attribute("ID") : nullptr;
    if (text == nullptr) {
        return false;
    }
    id = LeadingInt(text);
    return true;
}
