// devices.xml through the device helper and the test plug-ins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FileConditions.h"
#include "ScopedLogFolder.h"
#include "base/Cp1251.h"
#include "host/ObjectModuleManager.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;
using Call = CUserInterfaceRecorder::Call;
using CallKind = CUserInterfaceRecorder::CallKind;

// The vars of a listitem in document order, as name=value.
std::vector<std::string> VarsOf(CXmlHelper& document, int id) {
    // Walks every child of the list and keeps only listitems whose ID reads as `id`; items without
    // a readable ID are skipped, and because the loop never stops early, two listitems sharing
    // `id` have their vars joined into one vector in document order.
    std::vector<std::string> vars;
    for (TiXmlElement* item = document.GetList()->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
        int itemId = 0;
        // Both a missing or unreadable ID and another item's ID lead here, so neither kind can add
        // vars to the result.
        if (!GetXmlItemId(item, itemId) || itemId != id) {
            continue;
        }
        for (TiXmlElement* var = item->FirstChildElement("var"); var != nullptr;
             var = var->NextSiblingElement("var")) {
            std::string value;
            GetXmlNodeText(GetFirstText(var), value);
            // Each var is rendered as its name attribute, '=', then its text, so a var named "5"
            // holding "x=y" becomes "5=x=y".
            vars.push_back(std::string(var->Attribute("name")) + "=" + value);
        }
    }
    return vars;
}

// Loads a fresh copy of the file from disk, so the result shows what was saved, not what the
// helper holds in memory.
std::vector<std::string> StoredVars(const std::string& path, int id) {
    CXmlHelper document;
    // EXPECT rather than ASSERT, so a failed load is recorded and the caller still gets a vector
    // back.
    EXPECT_EQ(document.LoadXmlFile(path), XmlLoadResult::kLoaded);
    // A document without a list gives an empty vector instead of calling VarsOf, which would
    // dereference the null list.
    return document.GetList() != nullptr ? VarsOf(document, id) : std::vector<std::string>{};
}

// Lists the names in `folder` matching the pattern used for stores set aside as unreadable.
std::vector<std::string> UnreadableCopies(const std::string& folder) {
    std::vector<std::string> names;
    FindFiles(folder, "devices.xml.unreadable-*", names, false);
    return names;
}

// Tests of devices.xml as read and written through the helper, on top of HelperFixture's data
// folder, UI recorder and Start.
class StoreTest : public HelperFixture {
protected:
    // Starts on a store of these bytes, which must be refused: kept whole under another name, the
    // user told why, and no object taken from it.
    void ExpectKeptAsideAndReported(const std::string& bytes, const std::string& reason) {
        // Deletes copies left by an earlier case in the same test, so the count below sees only
        // the copy this start makes.
        for (const std::string& name : UnreadableCopies(DataFolder())) {
            std::remove(DataFile(name).c_str());
        }
        // Drops recorded UI calls from earlier starts, so exactly one message must come from this
        // start.
        ui_.ClearCalls();
        WriteData(CDeviceHelper::kStoreFileName, bytes);
        Start();
        EXPECT_TRUE(helper_->GetObjects().empty());
        const std::vector<std::string> copies = UnreadableCopies(DataFolder());
        // The refused store is kept under exactly one new name.
        ASSERT_EQ(copies.size(), 1u);
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(DataFile(copies[0]), kept));
        // The copy holds the refused bytes unchanged, even for an empty file.
        EXPECT_EQ(kept, bytes);
        const std::vector<Call> messages = ui_.GetCalls(CallKind::kMessage);
        ASSERT_EQ(messages.size(), 1u);
        // The message names the copy; with an empty `reason`, find returns 0, so the check after
        // this one passes for any text and only this name check applies.
        EXPECT_NE(messages[0].text.find(copies[0]), std::string::npos) << messages[0].text;
        EXPECT_NE(messages[0].text.find(reason), std::string::npos) << messages[0].text;
        EXPECT_EQ(messages[0].icon, CUserInterface::MessageIcon::kError);
    }

    // A devices.xml holding `bytes` is refused at start: told with `reason`, never renamed aside
    // nor saved over, and the store goes on empty.
    void ExpectRefusedAndKept(const std::string& bytes, const std::string& reason) {
        // Unlike ExpectKeptAsideAndReported, no leftover copies are deleted first: the check near
        // the end expects none at all.
        ui_.ClearCalls();
        WriteData(CDeviceHelper::kStoreFileName, bytes);
        Start();
        EXPECT_TRUE(helper_->GetObjects().empty());
        const std::vector<Call> messages = ui_.GetCalls(CallKind::kMessage);
        ASSERT_EQ(messages.size(), 1u);
        // The whole message is fixed: the store's path, the reason, and the sentence saying the
        // file will not be overwritten.
        EXPECT_EQ(messages[0].text, "Не удалось прочитать файл \"" + StorePath() + "\": " + reason +
                                        ".\nОн не будет перезаписан.");
        // Creating still gives an object in memory; its save is what is refused, which shows up as
        // a kSaveFailure call.
        EXPECT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
        EXPECT_FALSE(ui_.GetCalls(CallKind::kSaveFailure).empty()) << "the save is refused";
        EXPECT_TRUE(UnreadableCopies(DataFolder()).empty());
        // The file keeps its exact original bytes after the refused save.
        EXPECT_EQ(ReadStore(), bytes);
    }
};

// With no devices.xml, the first Start writes an empty list named "Devices", and a second Start
// reads back what was saved into it.
TEST_F(StoreTest, MissingStoreIsCreatedEmptyAndReadOnTheNextStart) {
    Start();
    EXPECT_TRUE(helper_->GetObjects().empty());
    CXmlHelper document;
    ASSERT_EQ(document.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded);
    ASSERT_NE(document.GetList(), nullptr);
    // The new list has no children at all, not even whitespace text.
    EXPECT_EQ(document.GetList()->FirstChild(), nullptr);
    EXPECT_STREQ(document.GetList()->Attribute("name"), "Devices");
    // No encoding is declared: texts are UTF-8.
    EXPECT_EQ(ReadStore().find("encoding"), std::string::npos);

    // The 100 passed here comes back as the device ID after the restart.
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    transmitter->SetName("Объект «Склад»");
    ASSERT_TRUE(helper_->SaveObject(transmitter));
    // The name is found in the file as UTF-8 text, matching the missing encoding declaration.
    EXPECT_NE(ReadStore().find("Объект «Склад»"), std::string::npos);

    // A second Start reads the store from disk again, so every check below runs on loaded data.
    Start();
    ASSERT_EQ(helper_->GetObjects().size(), 1u);
    // The first object in an empty store gets ID 1.
    CDeviceObject* loaded = helper_->FindObject(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTypeId(), "SPI.TEST.01");
    EXPECT_EQ(loaded->GetName(), "Объект «Склад»");
    EXPECT_EQ(loaded->GetDeviceID(), 100);
    // A clean reload records no UI calls of any kind.
    EXPECT_TRUE(ui_.GetCalls().empty());
}

// A new object's listitem gets the identity vars first, then parameters 257, 258 and 259 with
// their default values.
TEST_F(StoreTest, NewObjectStoresIdentityDefaultsThenParametersInTableOrder) {
    // Only the SIM PIN is set in the settings file; the default password and service code seen
    // below come without any setting.
    WriteData(CDeviceHelper::kIniFileName, "[Main]\nDefaultSimPin=1234\n");
    Start();
    CDeviceObject* object = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetObjectId(), 1);
    const std::vector<std::string> expected = {"Name=",      "DeviceID=-1",  "PID=-1",
                                               "Address=-1", "Partition=-1", "DeviceFlags=0",
                                               "Version=0",  "PhoneNumber=", "Password=85207",
                                               "257=3",      "258=60",       "259=1"};
    // The order matters: VarsOf keeps document order, so a change in write order fails this check
    // even with the same values.
    EXPECT_EQ(StoredVars(StorePath(), 1), expected);
    CXmlHelper document;
    document.LoadXmlFile(StorePath());
    EXPECT_STREQ(document.GetList()->FirstChildElement()->Attribute("Type"), "SPI.TEST.01");

    // The plug-in object carries its ID and the settings for its built-in codes.
    std::string value;
    EXPECT_TRUE(object->GetConfigValue("ID", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(object->GetConfigValue("DefaultSimPin", value));
    EXPECT_EQ(value, "1234");
    EXPECT_TRUE(object->GetConfigValue("DefaultServiceCode", value));
    EXPECT_EQ(value, "4073");
}

// The DefaultPassword setting applies only to objects created now; objects loaded from the store
// keep what they had.
TEST_F(StoreTest, DefaultPasswordComesFromTheSettingsForNewObjectsOnly) {
    WriteData(CDeviceHelper::kIniFileName, "[Main]\nDefaultPassword=11111\n");
    // Item 4 stores an empty Password, and item 5 stores no Password var at all.
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(4, "PKP.TEST.01", {{"Password", ""}}) +
                        ListItemText(5, "PKP.TEST.01", {{"DeviceID", "7"}})));
    Start();
    CDeviceObject* created = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPassword(), "11111");
    // A stored object keeps the password it has, an empty one or none, also when saved again.
    for (int id : {4, 5}) {
        CDeviceObject* stored = helper_->FindObject(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetPassword(), "");
        ASSERT_TRUE(helper_->SaveObject(stored));
        const std::vector<std::string> vars = StoredVars(StorePath(), id);
        // After a save, both loaded objects have an empty Password var, so one that was missing is
        // written as empty rather than from the setting.
        EXPECT_NE(std::find(vars.begin(), vars.end(), "Password="), vars.end());
    }
    const std::vector<std::string> vars = StoredVars(StorePath(), created->GetObjectId());
    EXPECT_NE(std::find(vars.begin(), vars.end(), "Password=11111"), vars.end());
}

// Import splits a line only at its first '=', so the rest, more '=' included, is the value of 258
// and is reloaded unchanged.
TEST_F(StoreTest, ValueHoldingEqualsSignSurvivesSaveAndLoad) {
    Start();
    CDeviceObject* object = Add("SPI.TEST.01", 100, -1);
    ASSERT_TRUE(object->ImportParameters("258=P.0=1;P.1=80\r\n"));
    ASSERT_TRUE(helper_->SaveObject(object));
    Start();
    EXPECT_EQ(Parameter(helper_->FindObject(1), 258), "P.0=1;P.1=80");
}

// A listitem whose type has no plug-in gives no object, stays in the file untouched, and still
// holds its ID.
TEST_F(StoreTest, OrphanListItemStaysAndItsIdIsNeverReused) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(3, "SPI.TEST.01", {{"DeviceID", "100"}}) +
                        ListItemText(7, "SPI.NO.PLUGIN", {{"Name", "Сирота"}, {"5", "x=y"}})));
    Start();
    ASSERT_EQ(helper_->GetObjects().size(), 1u);
    EXPECT_NE(helper_->FindObject(3), nullptr);
    EXPECT_EQ(helper_->FindObject(7), nullptr);

    CDeviceObject* added = helper_->CreateObject(-1, "PAR.TEST.01", nullptr);
    ASSERT_NE(added, nullptr);
    // The next ID is 8, one past the highest stored ID 7, even though item 7 gave no object.
    EXPECT_EQ(added->GetObjectId(), 8);
    // Saving another object rewrites the file; the orphan's vars must still be there in their
    // order.
    ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(3)));
    const std::vector<std::string> orphan = {"Name=Сирота", "5=x=y"};
    EXPECT_EQ(StoredVars(StorePath(), 7), orphan);

    Start();
    // After the restart there are objects 3 and 8; the orphan still gives none.
    EXPECT_EQ(helper_->GetObjects().size(), 2u);
    EXPECT_EQ(StoredVars(StorePath(), 7), orphan);
}

TEST_F(StoreTest, ListItemWithoutAPositiveIdGivesNoObjectAndStays) {
    // Each ID is either non-positive or not a number; each pass starts again on a freshly written
    // store.
    for (const char* id : {"-1", "0", "x"}) {
        SCOPED_TRACE(id);
        // The item is built by hand because its ID attribute has to hold text that is not a valid
        // ID.
        const std::string item = "<listitem ID=\"" + std::string(id) +
                                 "\" Type=\"SPI.TEST.01\"><var name=\"Name\">Без номера</var>";
        WriteData(CDeviceHelper::kStoreFileName, StoreText(item + "</listitem>\n"));
        Start();
        EXPECT_TRUE(helper_->GetObjects().empty());
        CDeviceObject* added = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
        ASSERT_NE(added, nullptr);
        // An item without a valid ID reserves nothing, so numbering starts at 1.
        EXPECT_EQ(added->GetObjectId(), 1);
        // Creating the object saved the store, and the item without an ID was written back with
        // it.
        EXPECT_NE(ReadStore().find("Без номера"), std::string::npos);
    }
}

TEST_F(StoreTest, IdsStartAtOneAndAreFreedByRemoval) {
    Start();
    CDeviceObject* first = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetObjectId(), 1);
    // Removal deletes the plug-in object too.
    setenv("IRVAK_TEST_PLUGIN_TRACE", temp_.File("trace.txt").c_str(), 1);
    helper_->RemoveObject(first);
    unsetenv("IRVAK_TEST_PLUGIN_TRACE");
    EXPECT_EQ(temp_.Read("trace.txt"), "destroy SPI.TEST.01\n");
    EXPECT_TRUE(helper_->GetObjects().empty());
    // Removal also deletes the listitem from the file.
    EXPECT_TRUE(StoredVars(StorePath(), 1).empty());
    CDeviceObject* again = helper_->CreateObject(-1, "PKP.TEST.01", nullptr);
    ASSERT_NE(again, nullptr);
    // With the store empty again, ID 1 is given out once more, even to a different type.
    EXPECT_EQ(again->GetObjectId(), 1);
    // Taken, zero and negative IDs are refused; so is a type without a plug-in.
    EXPECT_EQ(helper_->CreateObject(1, "SPI.TEST.01", nullptr), nullptr);
    EXPECT_EQ(helper_->CreateObject(0, "SPI.TEST.01", nullptr), nullptr);
    EXPECT_EQ(helper_->CreateObject(-5, "SPI.TEST.01", nullptr), nullptr);
    EXPECT_EQ(helper_->CreateObject(-1, "SPI.NO.PLUGIN", nullptr), nullptr);
    // None of the refused creates left an object behind.
    EXPECT_EQ(helper_->GetObjects().size(), 1u);
}

// Two listitems with the same ID: the first one becomes the object and the second is kept in the
// file as it is.
TEST_F(StoreTest, DuplicateIdGivesOneObjectAndKeepsTheSecondListItem) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(2, "SPI.TEST.01", {{"Name", "Первый"}}) +
                        ListItemText(2, "PKP.TEST.01", {{"Name", "Второй"}})));
    Start();
    ASSERT_EQ(helper_->GetObjects().size(), 1u);
    EXPECT_EQ(helper_->FindObject(2)->GetName(), "Первый");
    ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(2)));
    // Saving the object rewrites only its own item; the duplicate's text is still in the file.
    EXPECT_NE(ReadStore().find("Второй"), std::string::npos);
}

// Character references put CR LF into values and into a var name, so the loaded text holds line
// breaks.
TEST_F(StoreTest, LineBreaksInStoredValuesCannotAddKeysOrParameters) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(1, "SPI.TEST.01",
                                     {{"DeviceID", "100"},
                                      {"PhoneNumber", "123&#x0D;&#x0A;DeviceID=555"},
                                      {"257", "1&#x0D;&#x0A;258=7"},
                                      {"258&#x0A;259", "2"}})));
    Start();
    CDeviceObject* object = helper_->FindObject(1);
    ASSERT_NE(object, nullptr);
    // The "DeviceID=555" after the break in PhoneNumber does not become a key, so the device ID
    // stays 100.
    EXPECT_EQ(object->GetDeviceID(), 100);
    // The line breaks are dropped and the rest is kept: "123", CR LF, "DeviceID=555" loads as
    // "123DeviceID=555".
    EXPECT_EQ(object->GetPhoneNumber(), "123DeviceID=555");
    // Likewise 257 loads as "1258=7", and 258 is not set from it.
    EXPECT_EQ(Parameter(object, 257), "1258=7");
    // The var named "258", LF, "259" matches neither parameter, so both keep their defaults of 60
    // and 1.
    EXPECT_EQ(Parameter(object, 258), "60");
    EXPECT_EQ(Parameter(object, 259), "1");
}

// A store declared as Windows-1251 is read into UTF-8 and, when saved, written back in its own
// encoding.
TEST_F(StoreTest, Cp1251DeclaredStoreKeepsItsBytes) {
    const std::string name = Utf8ToCp1251("Охрана «Север»");
    // All twelve vars are given in the order the helper writes them, so rewriting the item can
    // reproduce the exact bytes.
    const std::string bytes = StoreText(ListItemText(1, "SPI.TEST.01",
                                                     {{"Name", name},
                                                      {"DeviceID", "100"},
                                                      {"PID", "-1"},
                                                      {"Address", "-1"},
                                                      {"Partition", "0"},
                                                      {"DeviceFlags", "0"},
                                                      {"Version", "0"},
                                                      {"PhoneNumber", "+7"},
                                                      {"Password", "85207"},
                                                      {"257", "3"},
                                                      {"258", Utf8ToCp1251("Тест")},
                                                      {"259", "1"}}),
                                        "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");
    WriteData(CDeviceHelper::kStoreFileName, bytes);
    Start();
    CDeviceObject* object = helper_->FindObject(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), "Охрана «Север»");
    EXPECT_EQ(Parameter(object, 258), "Тест");
    ASSERT_TRUE(helper_->SaveObject(object));
    // The save reproduces the file byte for byte, declaration and encoding included.
    EXPECT_EQ(ReadStore(), bytes);
}

TEST_F(StoreTest, ByteOrderMarkIsKept) {
    // The item again carries every var in write order, so only the mark before the text could make
    // the saved bytes differ.
    const std::string bytes = "\xEF\xBB\xBF" + StoreText(ListItemText(1, "PKP.TEST.01",
                                                                      {{"Name", "Щит"},
                                                                       {"DeviceID", "5"},
                                                                       {"PID", "100"},
                                                                       {"Address", "2"},
                                                                       {"Partition", "1"},
                                                                       {"DeviceFlags", "1"},
                                                                       {"Version", "3"},
                                                                       {"PhoneNumber", ""},
                                                                       {"Password", "1"},
                                                                       {"257", "1"},
                                                                       {"258", ""},
                                                                       {"259", "0"}}));
    WriteData(CDeviceHelper::kStoreFileName, bytes);
    Start();
    ASSERT_NE(helper_->FindObject(1), nullptr);
    ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(1)));
    // The mark stays at the start of the saved file.
    EXPECT_EQ(ReadStore(), bytes);
}

// A byte order mark, then a declaration whose encoding ends in a UTF-8 lead byte: with a zero byte
// after it the file is refused and kept whole; without one it loads, and its save loads again to
// the same objects. Either way a later start has every object.
TEST_F(StoreTest, DeclarationEndingInALeadByteNeverLosesTheObjects) {
    // Item 1's name is stored as Windows-1251 bytes, not UTF-8.
    const std::string items =
        ListItemText(1, "SPI.TEST.01", {{"Name", Utf8ToCp1251("Склад")}, {"DeviceID", "100"}}) +
        ListItemText(2, "PKP.TEST.01", {{"Name", "Щит"}, {"DeviceID", "5"}, {"PID", "100"}});
    const std::string lead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\xC2";
    // Here a zero byte follows the lead byte inside the declaration; the reason gives the zero
    // byte's place.
    ExpectRefusedAndKept(
        lead + std::string(1, '\0') + "\" ?>\n<list name=\"Devices\">\n" + items + "</list>\n",
        "в тексте нулевой байт (строка 1, позиция 37)");

    // The same file without the zero byte loads both objects.
    WriteData(CDeviceHelper::kStoreFileName,
              lead + "\" ?>\n<list name=\"Devices\">\n" + items + "</list>\n");
    Start();
    ASSERT_EQ(helper_->GetObjects().size(), 2u);
    ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(2)));
    // Item 1's vars as saved along with item 2; after the restart below they must read back the
    // same.
    const std::vector<std::string> first = StoredVars(StorePath(), 1);
    Start();
    ASSERT_EQ(helper_->GetObjects().size(), 2u);
    // Item 1's name, stored as Windows-1251 bytes, reads back as this text after the save and the
    // restart.
    EXPECT_EQ(helper_->FindObject(1)->GetName(), "Склад");
    EXPECT_EQ(helper_->FindObject(2)->GetName(), "Щит");
    EXPECT_EQ(StoredVars(StorePath(), 1), first);
    // Neither path set the store aside under another name.
    EXPECT_TRUE(UnreadableCopies(DataFolder()).empty());
}

TEST_F(StoreTest, UnreadableStoreIsKeptAsideAndReported) {
    // Each case gives a name for the trace, the store's bytes, and a fragment the message must
    // contain.
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // "строка" is only part of the place text, and the empty reason for an empty file matches any
    // message.
    const Case cases[] = {
        {"broken XML", "<?xml version=\"1.0\"?>\n<list name=\"Devices\">\n<listitem ID=\"1\"",
         "строка"},
        {"no list", "<?xml version=\"1.0\"?>\n<devices/>\n", "нет списка устройств"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectKeptAsideAndReported(c.bytes, c.reason);
        // The store goes on empty and saves work.
        EXPECT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
        // Twelve vars, the same count a new object's item gets in
        // NewObjectStoresIdentityDefaultsThenParametersInTableOrder.
        EXPECT_EQ(StoredVars(StorePath(), 1).size(), 12u);
    }
}

// A devices.xml that is no text is refused as one that cannot be read, with the reason and, for
// a zero byte, its place; the system's own text of it goes to the connector's log.
TEST_F(StoreTest, AStoreThatIsNoTextIsRefusedAndKept) {
    // Sends the connector's log into the temporary folder, where it is read after each case.
    ScopedLogFolder logs(temp_.Path());
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
        const char* logged;
    } cases[] = {
        {"zero byte", std::string("<list name=\"Devices\">\0</list>", 29),
         "в тексте нулевой байт (строка 1, позиция 22)", "zero byte in text (errno -1002)"},
        {"UTF-16 LE", std::string("\xFF\xFE<\0l\0i\0s\0t\0/\0>\0", 16),
         "файл в кодировке UTF-16, она не поддерживается", "text in UTF-16 (errno -1001)"},
        {"UTF-16 BE", std::string("\xFE\xFF\0<\0l\0i\0s\0t\0/\0>", 16),
         "файл в кодировке UTF-16, она не поддерживается", "text in UTF-16 (errno -1001)"},
        {"UTF-16 LE without its mark", std::string("<\0?\0x\0m\0l\0?\0>\0<\0l\0/\0>\0", 22),
         "файл в кодировке UTF-16, она не поддерживается", "text in UTF-16 (errno -1001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedAndKept(c.bytes, c.reason);
        // The log holds the text with its errno code, which the user's message leaves out.
        EXPECT_NE(
            temp_.Read(CConnector::kLogName).find("Cannot load " + StorePath() + ": " + c.logged),
            std::string::npos);
    }
}

// A store that does not parse is told in Russian whatever the locale; the parser's own text, with
// its error id and place, goes to the connector's log.
TEST_F(StoreTest, ParseErrorIsToldInRussianAndLoggedInTheParsersWords) {
    // The C locale shows that the Russian message does not depend on the process locale.
    std::setlocale(LC_ALL, "C");
    ScopedLogFolder logs(temp_.Path());
    const std::string whole = StoreText(ListItemText(1, "SPI.TEST.01", {{"Name", "Склад"}}));
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
        const char* logged;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 4),
         "ошибка чтения закрывающего тега (строка 6, позиция 1)",
         "Error reading end tag. (TinyXML error 8, line 6, column 1)"},
        {"empty", "", "документ пуст или начинается не с тега",
         "Error document empty. (TinyXML error 12, line 0, column 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectKeptAsideAndReported(c.bytes, c.reason);
        // The copies and messages are read again here, since ExpectKeptAsideAndReported keeps its
        // own copies to itself.
        const std::vector<std::string> copies = UnreadableCopies(DataFolder());
        const std::vector<Call> messages = ui_.GetCalls(CallKind::kMessage);
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_EQ(messages.size(), 1u);
        // The message names the full path of the copy and says the device list starts over.
        EXPECT_EQ(messages[0].text, "Не удалось прочитать файл \"" + StorePath() +
                                        "\": " + c.reason + ".\nФайл сохранён под именем \"" +
                                        DataFile(copies[0]) + "\". Список устройств начат заново.");
        const std::string log = temp_.Read(CConnector::kLogName);
        EXPECT_NE(log.find("Cannot load " + StorePath() + ": " + c.logged), std::string::npos)
            << log;
    }
}

// A devices.xml that is a named pipe or a folder is never read nor replaced: the start neither
// waits on it nor renames it, the user is told, and the store goes on empty without saving.
TEST_F(StoreTest, AStoreThatIsNoFileIsToldAndLeftAsItIs) {
    // Each case puts a pipe or a folder where the store file should be.
    const struct {
        const char* what;
        const char* reason;
    } cases[] = {{"pipe", "это не обычный файл"}, {"folder", "это папка"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<testsupport::NamedPipe> pipe;
        if (std::string(c.what) == "pipe") {
            // The pipe object is kept until the end of the case, so it can be asked whether the
            // start waited on it.
            pipe = std::make_unique<testsupport::NamedPipe>(StorePath());
        } else {
            ASSERT_EQ(::mkdir(StorePath().c_str(), 0700), 0);
        }
        ui_.ClearCalls();
        Start();
        EXPECT_TRUE(helper_->GetObjects().empty());
        // Exactly one message; the loop then checks its text.
        EXPECT_EQ(ui_.GetCalls(CallKind::kMessage).size(), 1u);
        for (const Call& message : ui_.GetCalls(CallKind::kMessage)) {
            EXPECT_EQ(message.text, "Не удалось прочитать файл \"" + StorePath() +
                                        "\": " + c.reason + ".\nОн не будет перезаписан.");
        }
        EXPECT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
        EXPECT_FALSE(ui_.GetCalls(CallKind::kSaveFailure).empty()) << "the save is refused";
        EXPECT_TRUE(UnreadableCopies(DataFolder()).empty());
        // lstat checks the entry at the path itself, so a link would not pass for what it points
        // to.
        struct stat info {};
        ASSERT_EQ(::lstat(StorePath().c_str(), &info), 0);
        if (pipe) {
            // The pipe is still in place and the start did not wait on it.
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            EXPECT_FALSE(pipe->WasWaitedOn());
        } else {
            EXPECT_TRUE(S_ISDIR(info.st_mode));
        }
        // The helper is reset before the pipe and the path are removed, so the next case starts
        // with nothing at the store's path.
        helper_.reset();
        pipe.reset();
        std::remove(StorePath().c_str());
    }
}

TEST_F(StoreTest, FailedSaveIsReported) {
    // Under the C locale the system error is still given in Russian, as the text below shows.
    std::setlocale(LC_ALL, "C");
    Start();
    CDeviceObject* object = Add("SPI.TEST.01", 100, -1);
    ASSERT_TRUE(ui_.GetCalls(CallKind::kSaveFailure).empty());
    // The folder goes away, so the temporary file cannot be created.
    const std::string moved = temp_.File("moved");
    // Moving the whole data folder leaves no place for the temporary file next to the store.
    ASSERT_EQ(std::rename(DataFolder().c_str(), moved.c_str()), 0);
    EXPECT_FALSE(helper_->SaveObject(object));
    const std::vector<Call> failures = ui_.GetCalls(CallKind::kSaveFailure);
    ASSERT_EQ(failures.size(), 1u);
    // The failure names the store's path as its caption, and the cause in its text.
    EXPECT_EQ(failures[0].caption, StorePath());
    EXPECT_EQ(failures[0].text,
              "не удалось создать временный файл рядом с ним: нет такого файла или папки");
}

// The object's listitem is removed behind the helper's back, so the object has no item to be saved
// into.
TEST_F(StoreTest, ObjectWithoutListItemIsNotSaved) {
    Start();
    CDeviceObject* object = Add("SPI.TEST.01", 100, -1);
    TiXmlElement* stored = helper_->FindListItem(object->GetObjectId(), false, nullptr);
    ASSERT_NE(stored, nullptr);
    stored->Parent()->RemoveChild(stored);
    // With no listitem, the save fails rather than adding one.
    EXPECT_FALSE(helper_->SaveObject(object));
    // With the create flag a listitem with ID and Type is added.
    TiXmlElement* item = helper_->FindListItem(9, true, "PKP.TEST.01");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Attribute("ID"), "9");
    EXPECT_STREQ(item->Attribute("Type"), "PKP.TEST.01");
    // A later lookup without the flag finds that same element.
    EXPECT_EQ(helper_->FindListItem(9, false, nullptr), item);
}

// An object whose plug-in fails to tell its values (a plug-in short of memory fails the request)
// leaves the values stored in its listitem as they are, rather than writing those of a key it
// lacks over them.
TEST(StoreObjectTest, ValuesThePlugInFailsToTellStayAsStored) {
    // Runs without the fixture: one plug-in in its own folder and a document in memory.
    testsupport::TempFolder folder;
    ASSERT_TRUE(MakeFolders(folder.File("plugins")));
    // Linking only the broken plug-in into the folder means LoadAll loads that plug-in alone.
    ASSERT_TRUE(testsupport::MakeLink(JoinPath(IRVAK_BROKEN_PLUGIN_DIR, "EXT.BROKEN.THROW.so"),
                                      folder.File("plugins/EXT.BROKEN.THROW.so")));
    CObjectModuleManager modules(IRVAK_PLUGIN_CLASS_NAME, folder.File("plugins"));
    ASSERT_TRUE(modules.LoadAll());
    int32_t entry = -1;
    // `entry` is set by CreateObject and then used to tie the device object to the module's object
    // with ID 7.
    ASSERT_NE(modules.CreateObject("EXT.BROKEN.THROW", "Новый модуль", "7", entry), nullptr);
    CDeviceObject object(&modules, entry, 7);
    object.SetName("Склад");
    const std::string stored = StoreText(ListItemText(7, "EXT.BROKEN.THROW",
                                                      {{"Name", "Склад"},
                                                       {"DeviceID", "100"},
                                                       {"PID", "-1"},
                                                       {"Address", "3"},
                                                       {"Partition", "2"},
                                                       {"DeviceFlags", "1"},
                                                       {"Version", "7"},
                                                       {"PhoneNumber", "+79990001122"},
                                                       {"Password", "4242"},
                                                       {"257", "9"}}));
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(stored));
    TiXmlElement* item = document.GetList()->FirstChildElement("listitem");
    // Both values of the flag give a failed save.
    EXPECT_FALSE(object.SaveToXml(item, false));
    EXPECT_FALSE(object.SaveToXml(item, true));
    // The document's text is unchanged, so a save that fails writes no values into the item.
    EXPECT_EQ(document.ToXmlText(), stored);
}

}  // namespace
