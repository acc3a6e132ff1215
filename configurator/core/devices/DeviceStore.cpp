// The object store operations of CDeviceHelper: devices.xml, templates and tab help texts.
#include <cerrno>
#include <future>
#include <new>
#include <string>
#include <system_error>

#include "base/FileHelpers.h"
#include "base/FileReplacement.h"
#include "base/SystemErrors.h"
#include "devices/DeviceHelper.h"
#include "devices/StoreFileBounds.h"

namespace {

constexpr std::string_view kLineBreakMark = "<br>";
// Why a file that parsed is not taken as a store or a template.
constexpr const char* kNoListReason = "в файле нет списка устройств";
// Why a save is refused into a file that could not be read and set aside.
constexpr const char* kNotReplacedReason = "файл не удалось прочитать, и он не будет перезаписан";
// Why a save is refused into a store that another copy of the program holds.
constexpr const char* kHeldElsewhereReason = "список устройств открыт в другой копии программы";
// What a save wrote in the place of another program's file, which it kept aside.
constexpr const char* kStoreWrittenOverChanged =
    "На его место записан список устройств из конфигуратора.";
constexpr const char* kTemplateWrittenOverChanged =
    "На его место записан шаблон с параметрами устройства.";

void SetReason(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
}

bool HasIdAndType(const TiXmlElement* item) {
    return item->Attribute("ID") != nullptr && item->Attribute("Type") != nullptr;
}

// Calls `visit` for every listitem with ID and Type in document order, until it returns true;
// whether one did.
template <typename Visit>
bool VisitDeviceItems(TiXmlElement* list, Visit&& visit) {
    for (TiXmlElement* item = list->FirstChildElement("listitem"); item != nullptr;
         item = item->NextSiblingElement("listitem")) {
        if (HasIdAndType(item) && visit(item)) {
            return true;
        }
    }
    return false;
}

// The list of a template file, or null (and why in `reason`) when it did not load or has none.
TiXmlElement* TemplateList(CXmlHelper& document, XmlLoadResult loaded,
                           std::string* reason = nullptr) {
    TiXmlElement* list = loaded == XmlLoadResult::kLoaded ? document.GetList() : nullptr;
    if (list == nullptr) {
        SetReason(reason,
                  loaded == XmlLoadResult::kLoaded ? kNoListReason : document.GetLoadError());
    }
    return list;
}

}  // namespace

XmlLoadResult CDeviceHelper::LoadXmlDocument(CXmlHelper& document, const std::string& path,
                                             const WholeFileBounds& bounds,
                                             const CXmlHelper::TextCheck& check) {
    const XmlLoadResult result = document.LoadXmlFile(path, bounds, check);
    if (!document.GetLoadLogText().empty()) {
        connector_.LogFailure("Cannot load " + path, document.GetLoadLogText());
    }
    return result;
}

XmlLoadResult CDeviceHelper::LoadWrittenFile(CXmlHelper& document, const std::string& path,
                                             const CMemoryReserve* held,
                                             StoreLoadFigures* figures) {
    StoreLoadFigures local;
    StoreLoadFigures& seen = figures != nullptr ? *figures : local;
    seen.room = ReadMemoryRoom();
    const WholeFileBounds bounds = StoreFileBounds(
        seen.room, held != nullptr && held->IsHeld() ? 0 : roomAfterStore_, memoryAfterStore_);
    return LoadXmlDocument(document, path, bounds, [&](std::string_view text) {
        seen.counts = CountStoreText(text);
        return StoreMemoryRefusal(StoreLoadMemory(seen.counts), seen.room, memoryAfterStore_);
    });
}

bool CDeviceHelper::KeepUnreadableFile(CXmlHelper& document, const std::string& path,
                                       const std::string& reason, const std::string& consequence) {
    // Behind a link the file it names goes aside, and the link stays for the new file.
    std::string file;
    std::string aside;
    int error = 0;
    if (!FollowLinks(path, file) || !MoveFileAside(file, kUnreadableAside, aside)) {
        error = errno;
    } else {
        document.ForgetFile();
    }
    if (error != 0) {
        connector_.LogSystemError("Cannot rename " + path, error);
        ui_.ShowMessage("Ошибка",
                        "Не удалось прочитать файл \"" + path + "\": " + reason +
                            ".\nФайл не удалось переименовать (" + SystemErrorText(error) +
                            "), поэтому он не будет перезаписан.",
                        CUserInterface::MessageIcon::kError);
        return false;
    }
    ui_.ShowMessage("Ошибка",
                    "Не удалось прочитать файл \"" + path + "\": " + reason +
                        ".\nФайл сохранён под именем \"" + aside + "\". " + consequence,
                    CUserInterface::MessageIcon::kError);
    return true;
}

void CDeviceHelper::RefuseFile(const std::string& path, const std::string& reason) {
    ui_.ShowMessage(
        "Ошибка",
        "Не удалось прочитать файл \"" + path + "\": " + reason + ".\nОн не будет перезаписан.",
        CUserInterface::MessageIcon::kError);
}

bool CDeviceHelper::LoadStore() {
    CListLock lock(*this);
    CMemoryReserve room(roomAfterStore_);
    try {
        if (!HoldStore() || !ReadStoreFile(room)) {
            return false;
        }
        VisitDeviceItems(store_.GetList(), [this](TiXmlElement* item) {
            int id = 0;
            GetXmlItemId(item, id);
            // A listitem whose ID is no object ID, or whose plug-in is missing or refuses it,
            // stays in the file. An ID of -1 must not become a new ID: the object could never be
            // saved.
            if (id > 0) {
                CreateObject(id, item->Attribute("Type"), item);
            }
            return false;
        });
    } catch (const std::bad_alloc&) {
        room.Release();
        RefuseStoreInMemory(ENOMEM);
    }
    return true;
}

bool CDeviceHelper::ReadStoreFile(CMemoryReserve& room) {
    const std::string path = GetStorePath();
    // The plug-ins load while the store file is read and parsed: neither needs the other, and
    // together they are most of the start-up. The parse stays on this thread, so that the
    // document's many small blocks come from the heap the objects are made in.
    std::future<bool> loaded;
    try {
        loaded = std::async(std::launch::async, [this] { return modules_.LoadAll(); });
    } catch (const std::system_error&) {
        // No thread to spare: the plug-ins load after the file.
    }
    StoreLoadFigures figures;
    XmlLoadResult result = LoadWrittenFile(store_, path, &room, &figures);
    if (loaded.valid()) {
        loaded.get();
    } else {
        modules_.LoadAll();
    }
    std::string reason = store_.GetLoadError();
    if (result == XmlLoadResult::kLoaded && store_.GetList() == nullptr) {
        result = XmlLoadResult::kUnreadable;
        reason = kNoListReason;
    }
    // With the plug-ins loaded, their objects count too: a store whose objects would not fit is
    // refused before any is made.
    if (result == XmlLoadResult::kLoaded) {
        const int refusal = StoreMemoryRefusal(
            StoreLoadMemory(figures.counts,
                            [this](std::string_view typeId) { return PluginObjectMemory(typeId); }),
            figures.room, memoryAfterStore_);
        if (refusal != 0) {
            store_.Clear();
            connector_.LogSystemError("Cannot load " + path, refusal);
            result = XmlLoadResult::kRefused;
            reason = SystemErrorText(refusal);
        }
    }
    if (result == XmlLoadResult::kLoaded) {
        return true;
    }
    room.Release();
    if (result == XmlLoadResult::kUnreadable) {
        storeWritable_ = KeepUnreadableFile(store_, path, reason, "Список устройств начат заново.");
    } else if (result == XmlLoadResult::kRefused) {
        RefuseFile(path, reason);
        storeWritable_ = false;
    }
    store_.ParseXmlText(std::string(kDefaultStoreText));
    return !storeWritable_ || SaveStore();
}

void CDeviceHelper::RefuseStoreInMemory(int error) {
    CListLock lock(*this);
    // The document goes first: it holds most of the memory the rest needs.
    store_.Clear();
    std::vector<std::unique_ptr<CDeviceObject>> made;
    made.swap(objects_);
    objectsById_.clear();
    made.clear();
    storeWritable_ = false;
    const std::string path = GetStorePath();
    connector_.LogSystemError("Cannot make the objects of " + path, error);
    RefuseFile(path, SystemErrorText(error));
    store_.ParseXmlText(std::string(kDefaultStoreText));
}

bool CDeviceHelper::SaveXmlDocument(CXmlHelper& document, const std::string& path,
                                    std::string& error, const char* consequence) {
    // The save never throws: memory that runs out in it is a failure with errno ENOMEM.
    std::string aside;
    const bool saved = document.SaveXmlFile(path, &error, &aside);
    const int code = errno;
    if (!aside.empty()) {
        TellFileKeptAside(path, aside, consequence);
    }
    if (saved) {
        return true;
    }
    if (error.empty()) {
        error = SystemErrorText(code);
    }
    connector_.LogSystemError("Cannot save " + path, code);
    errno = code;
    return false;
}

template <typename Change>
bool CDeviceHelper::ChangeAndSaveStore(Change&& change, std::string* lackOfMemory) {
    std::string reason;
    bool noMemory = false;
    bool logged = false;
    try {
        change();
        if (!storeWritable_) {
            reason = IsStoreHeldElsewhere() ? kHeldElsewhereReason : kNotReplacedReason;
        } else if (SaveXmlDocument(store_, GetStorePath(), reason, kStoreWrittenOverChanged)) {
            return true;
        } else {
            noMemory = errno == ENOMEM;
            logged = true;
        }
    } catch (const std::bad_alloc&) {
        // Before the file was touched (the document's change, most likely): it is as it was.
        noMemory = true;
    }
    const std::string path = GetStorePath();
    if (noMemory && !logged) {
        connector_.LogSystemError("Cannot save " + path, ENOMEM);
        reason = SystemErrorText(ENOMEM);
    }
    if (noMemory && lackOfMemory != nullptr) {
        *lackOfMemory = "Не удалось сохранить файл \"" + path + "\": " + reason;
    } else {
        ui_.ReportSaveFailure(path, reason);
    }
    return false;
}

bool CDeviceHelper::SaveStore(std::string* lackOfMemory) {
    return ChangeAndSaveStore([] {}, lackOfMemory);
}

TiXmlElement* CDeviceHelper::FindListItem(int32_t objectId, bool create, const char* typeId) {
    CListLock lock(*this);
    TiXmlElement* list = store_.GetList();
    if (list == nullptr) {
        return nullptr;
    }
    for (TiXmlElement* item = list->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
        int id = 0;
        if (GetXmlItemId(item, id) && id == objectId) {
            return item;
        }
    }
    if (!create) {
        return nullptr;
    }
    TiXmlElement item("listitem");
    item.SetAttribute("ID", objectId);
    if (typeId != nullptr) {
        item.SetAttribute("Type", typeId);
    }
    TiXmlNode* added = list->InsertEndChild(item);
    return added != nullptr ? added->ToElement() : nullptr;
}

bool CDeviceHelper::SaveObject(CDeviceObject* object, std::string* lackOfMemory) {
    CListLock lock(*this);
    if (object == nullptr) {
        return false;
    }
    TiXmlElement* item = FindListItem(object->GetObjectId(), false, nullptr);
    if (item == nullptr) {
        return false;
    }
    // Vars written before memory runs out hold the object's values too: the document stays
    // true to the objects.
    return ChangeAndSaveStore([object, item] { object->SaveToXml(item, false); }, lackOfMemory);
}

void CDeviceHelper::RemoveObject(CDeviceObject* object, std::string* lackOfMemory) {
    CListLock lock(*this);
    if (object == nullptr) {
        return;
    }
    const int32_t id = object->GetObjectId();
    // The one step that needs memory comes first: from here on the record and its listitem go
    // together.
    removed_.reserve(removed_.size() + 1);
    DeleteRecord(object);
    TiXmlElement* item = FindListItem(id, false, nullptr);
    if (item != nullptr) {
        store_.GetList()->RemoveChild(item);
    }
    SaveStore(lackOfMemory);
}

bool CDeviceHelper::ApplyTemplate(CDeviceObject* object, const std::string& path,
                                  std::string* reason) {
    SetReason(reason, {});
    if (object == nullptr) {
        return false;
    }
    try {
        CXmlHelper document;
        TiXmlElement* list = TemplateList(document, LoadWrittenFile(document, path), reason);
        return list != nullptr && VisitDeviceItems(list, [object](TiXmlElement* item) {
                   // A listitem that does not import lets the search go on.
                   return object->GetTypeId() == item->Attribute("Type") &&
                          object->LoadFromXml(item, true);
               });
    } catch (const std::bad_alloc&) {
        return NoMemoryFor("Cannot apply " + path, reason);
    }
}

bool CDeviceHelper::SaveTemplate(CDeviceObject* object, const std::string& path,
                                 std::string* reason) {
    SetReason(reason, {});
    if (object == nullptr) {
        return false;
    }
    try {
        return WriteTemplate(*object, path, reason);
    } catch (const std::bad_alloc&) {
        return NoMemoryFor("Cannot save " + path, reason);
    }
}

bool CDeviceHelper::NoMemoryFor(const std::string& what, std::string* reason) {
    connector_.LogSystemError(what, ENOMEM);
    SetReason(reason, SystemErrorText(ENOMEM));
    return false;
}

bool CDeviceHelper::WriteTemplate(CDeviceObject& object, const std::string& path,
                                  std::string* reason) {
    CXmlHelper document;
    const XmlLoadResult result = LoadWrittenFile(document, path);
    if (result == XmlLoadResult::kRefused) {
        SetReason(reason, document.GetLoadError());
        return false;
    }
    if (result == XmlLoadResult::kUnreadable &&
        !KeepUnreadableFile(document, path, document.GetLoadError(),
                            "Шаблон будет записан заново.")) {
        SetReason(reason, kNotReplacedReason);
        return false;
    }
    if (result != XmlLoadResult::kLoaded) {
        document.ParseXmlText(std::string(kDefaultStoreText));
    }
    TiXmlElement* list = document.GetList();
    if (list == nullptr) {
        SetReason(reason, kNoListReason);
        return false;
    }
    TiXmlElement* target = nullptr;
    for (TiXmlElement* item = list->FirstChildElement(); item != nullptr && target == nullptr;
         item = item->NextSiblingElement()) {
        const char* type = item->Attribute("Type");
        if (item->Attribute("ID") != nullptr && type != nullptr && object.GetTypeId() == type) {
            target = item;
        }
    }
    if (target == nullptr) {
        TiXmlElement item("listitem");
        item.SetAttribute("ID", "0");
        item.SetAttribute("Type", object.GetTypeId());
        TiXmlNode* added = list->InsertEndChild(item);
        target = added != nullptr ? added->ToElement() : nullptr;
        if (target == nullptr) {
            return false;
        }
    }
    object.SaveToXml(target, true);
    std::string error;
    if (!SaveXmlDocument(document, path, error, kTemplateWrittenOverChanged)) {
        SetReason(reason, error);
        return false;
    }
    return true;
}

bool CDeviceHelper::ListTemplateTypes(const std::string& path, std::vector<std::string>& types) {
    CXmlHelper document;
    TiXmlElement* list = TemplateList(document, LoadWrittenFile(document, path));
    if (list == nullptr) {
        return false;
    }
    VisitDeviceItems(list, [&types](TiXmlElement* item) {
        types.push_back(item->Attribute("Type"));
        return false;
    });
    return true;
}

std::string CDeviceHelper::GetTabText(std::string_view typeId, std::string_view caption) {
    std::string result = std::string(typeId) + "/" + std::string(caption);
    try {
        FindTabText(typeId, caption, result);
    } catch (const std::bad_alloc&) {
        connector_.LogSystemError(std::string("Cannot take a tab text from ") + kTabTextFileName,
                                  ENOMEM);
    }
    return result;
}

bool CDeviceHelper::FindTabText(std::string_view typeId, std::string_view caption,
                                std::string& text) {
    CXmlHelper document;
    XmlLoadResult loaded = LoadXmlDocument(document, JoinPath(folder_, kTabTextFileName));
    // The data folder's own file wins, even an unreadable one; without one, the program's copy.
    if (loaded == XmlLoadResult::kMissing) {
        loaded = LoadXmlDocument(document, JoinPath(programFolder_, kTabTextFileName));
    }
    if (loaded != XmlLoadResult::kLoaded) {
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != "Devices") {
        return false;
    }
    const TiXmlElement* type = root->FirstChildElement(std::string(typeId));
    if (type == nullptr) {
        return false;
    }
    for (const TiXmlElement* tab = type->FirstChildElement("Tab"); tab != nullptr;
         tab = tab->NextSiblingElement("Tab")) {
        const char* name = tab->Attribute("name");
        const TiXmlText* node = GetFirstText(tab);
        if (name == nullptr || node == nullptr || caption != name) {
            continue;
        }
        std::string help;
        GetXmlNodeText(node, help);
        for (size_t at = help.find(kLineBreakMark); at != std::string::npos;
             at = help.find(kLineBreakMark, at + 2)) {
            help.replace(at, kLineBreakMark.size(), "\r\n");
        }
        text = std::move(help);
        return true;
    }
    return false;
}
