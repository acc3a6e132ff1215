// The object store, templates and tab texts (devices.xml, *.dvt, IrvakConfigurator.xml): every
// document that loads is valid UTF-8 to the program, and after a value is written and the
// document saved (printed piece by piece, as a save writes its file, into a string), the saved
// text loads in the same encoding to the same objects and values; a refused one is told in
// Russian.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/Cp1251.h"
#include "devices/XmlHelper.h"

namespace {

struct Var {
    std::string name;
    std::string value;
    bool operator==(const Var&) const = default;
};

struct Item {
    std::string id;
    std::string type;
    std::vector<Var> vars;
    bool operator==(const Item&) const = default;
};

// What the program takes from a document: the encoding rule and every listitem with ID and Type.
struct Store {
    bool cp1251 = false;
    std::vector<Item> items;
    bool operator==(const Store&) const = default;
};

Store Read(CXmlHelper& document) {
    Store store;
    store.cp1251 = document.IsWindows1251();
    TiXmlElement* list = document.GetList();
    if (list == nullptr) {
        return store;
    }
    for (const TiXmlElement* item = list->FirstChildElement("listitem"); item != nullptr;
         item = item->NextSiblingElement("listitem")) {
        if (item->Attribute("ID") == nullptr || item->Attribute("Type") == nullptr) {
            continue;
        }
        Item read{item->Attribute("ID"), item->Attribute("Type"), {}};
        for (const TiXmlElement* var = item->FirstChildElement("var"); var != nullptr;
             var = var->NextSiblingElement("var")) {
            const char* name = var->Attribute("name");
            std::string value;
            GetXmlNodeText(GetFirstText(var), value);
            std::string repaired = value;
            fuzz::Check(!RepairUtf8(repaired), "a value read from the store is no UTF-8", value);
            read.vars.push_back({name != nullptr ? name : "", value});
        }
        store.items.push_back(std::move(read));
    }
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const std::string bytes(input.RestText());
    CXmlHelper document;
    if (!document.ParseXmlText(bytes)) {
        std::string reason = document.GetLoadError();
        fuzz::Check(!reason.empty(), "a refused document gives no reason");
        // Russian, but for the name of an encoding.
        if (const size_t at = reason.find("UTF-16"); at != std::string::npos) {
            reason.erase(at, 6);
        }
        fuzz::Check(std::none_of(reason.begin(), reason.end(),
                                 [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }),
                    "a refused document's reason is not Russian", reason);
        return 0;
    }
    Read(document);
    // A page edit: the input's tail as UTF-8 text, in the form that TinyXML keeps a value.
    std::string edit = bytes.substr(bytes.size() > 24 ? bytes.size() - 24 : 0);
    RepairUtf8(edit);
    edit = XmlTextAsReadBack(edit, true);
    TiXmlElement* list = document.GetList();
    TiXmlElement* item = list != nullptr ? list->FirstChildElement("listitem") : nullptr;
    WriteXmlVar(item, "257", edit);
    const Store before = Read(document);

    const std::string saved = document.ToXmlText();
    CXmlHelper again;
    fuzz::Check(again.ParseXmlText(saved), "the saved store does not load",
                saved + "\n" + again.GetLoadError());
    const Store after = Read(again);
    if (!(after == before)) {
        std::string detail = saved;
        for (size_t i = 0; i < before.items.size() && i < after.items.size(); ++i) {
            for (size_t j = 0; j < before.items[i].vars.size() && j < after.items[i].vars.size();
                 ++j) {
                const Var& a = before.items[i].vars[j];
                const Var& b = after.items[i].vars[j];
                if (!(a == b)) {
                    detail += "\nvar " + a.name + "=[" + a.value + "] reads back as " + b.name +
                              "=[" + b.value + "]";
                }
            }
        }
        fuzz::Fail("the saved store loads to other objects or values", detail);
    }
    return 0;
}
