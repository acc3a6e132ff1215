// The encoding of devices.xml through the device helper and the test plug-ins: decided once, by
// the store's declaration, for the read and for every save, so that whatever loads is saved into
// a file that loads to the same texts; a reference that names no character keeps the store aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "base/Cp1251.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;
using CallKind = CUserInterfaceRecorder::CallKind;

constexpr const char* kBom = "\xEF\xBB\xBF";

// The store of one transmitter whose Name var holds `name` as it stands in the file.
std::string OneObjectStore(const std::string& name, const std::string& declaration) {
    return StoreText(
        ListItemText(1, "SPI.TEST.01", {{"Name", name}, {"DeviceID", "100"}, {"PID", "-1"}}),
        declaration);
}

// Whether every byte of a text is one that windows-1251 defines (0x98 is none).
bool HoldsOnlyWindows1251Bytes(const std::string& text) {
    return text.find('\x98') == std::string::npos && !text.starts_with(kBom);
}

class StoreEncodingTest : public HelperFixture {
protected:
    std::vector<std::string> UnreadableCopies() const {
        std::vector<std::string> names;
        FindFiles(DataFolder(), "devices.xml.unreadable-*", names, false);
        return names;
    }
};

// "ВІ ПЁТР" in windows-1251 is C2 B2 20 CF A8 D2 D0, bytes that partly form valid UTF-8. A store
// whose declaration names windows-1251 by any name the common tools take, wherever the parser
// finds it, reads them as windows-1251, and a rename saves the store in windows-1251 again: a
// character it lacks, and U+0098, as references, every other byte as it was.
TEST_F(StoreEncodingTest, AWindows1251StoreIsReadAndSavedInWindows1251WhateverItsDeclarationsName) {
    const std::string stored = "\xC2\xB2\x20\xCF\xA8\xD2\xD0";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>";
    const struct {
        const char* what;
        std::string before;       // the file's text before its declaration
        std::string declaration;  // as written
    } cases[] = {
        {"cp1251", "", "<?xml version=\"1.0\" encoding=\"cp1251\" ?>"},
        {"CP1251 in single quotes", "", "<?xml version='1.0' encoding='CP1251'?>"},
        {"x-cp1251", "", "<?xml version=\"1.0\" encoding=\"x-cp1251\"?>"},
        {"Windows_1251", "", "<?xml version=\"1.0\" encoding=\"Windows_1251\"?>"},
        {"after two byte order marks", std::string(kBom) + kBom, declared},
        {"after a comment", "<!-- Пульт -->\n", declared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(CDeviceHelper::kStoreFileName, c.before + OneObjectStore(stored, c.declaration));
        Start();
        CDeviceObject* object = helper_->FindObject(1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetName(), "ВІ ПЁТР");
        object->SetName("ВІ ПЁТР Әлия \xC2\x98");
        ASSERT_TRUE(helper_->SaveObject(object));
        const std::string saved = ReadStore();
        EXPECT_NE(saved.find(">" + stored + " &#x4D8;" + Utf8ToCp1251("лия") + " &#x98;<"),
                  std::string::npos)
            << saved;
        const size_t declaration = saved.find("<?xml");
        ASSERT_NE(declaration, std::string::npos);
        EXPECT_TRUE(HoldsOnlyWindows1251Bytes(saved.substr(declaration))) << saved;
        Start();
        ASSERT_NE(helper_->FindObject(1), nullptr);
        EXPECT_EQ(helper_->FindObject(1)->GetName(), "ВІ ПЁТР Әлия \xC2\x98");
    }
    // Declared UTF-8, the same bytes are UTF-8 where they form it.
    WriteData(CDeviceHelper::kStoreFileName,
              OneObjectStore(stored, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    Start();
    ASSERT_NE(helper_->FindObject(1), nullptr);
    EXPECT_EQ(helper_->FindObject(1)->GetName(), "² ϨТР");
    EXPECT_TRUE(UnreadableCopies().empty());
}

// A name held in a CDATA section keeps its characters when the object is renamed to one that
// windows-1251 lacks.
TEST_F(StoreEncodingTest, ARenamedCdataNameKeepsItsCharacters) {
    WriteData(CDeviceHelper::kStoreFileName,
              OneObjectStore("<![CDATA[" + Utf8ToCp1251("Офис") + "]]>",
                             "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"));
    Start();
    CDeviceObject* object = helper_->FindObject(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), "Офис");
    object->SetName("Офис Әлия");
    ASSERT_TRUE(helper_->SaveObject(object));
    Start();
    ASSERT_NE(helper_->FindObject(1), nullptr);
    EXPECT_EQ(helper_->FindObject(1)->GetName(), "Офис Әлия");
    EXPECT_TRUE(HoldsOnlyWindows1251Bytes(ReadStore()));
}

// A character reference that names no character, where a text or a value reads it, makes the
// store one that cannot be read: kept aside, the user told where it stands, in UTF-8 and in
// windows-1251 stores alike. Where nothing reads it as a character, and for the control
// characters that a save itself writes, the store loads.
TEST_F(StoreEncodingTest, AReferenceToNoCharacterKeepsTheStoreAside) {
    const std::string utf8 = "<?xml version=\"1.0\" standalone=\"no\" ?>";
    const std::string cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>";
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;  // empty when the store loads
        std::string name;    // of object 1 when it loads
    } cases[] = {
        {"a surrogate in a UTF-8 store", OneObjectStore("Оф&#xD800;ис", utf8),
         "ссылка на несуществующий символ (строка 4, позиция 28)", ""},
        {"a surrogate in a windows-1251 store",
         OneObjectStore(Utf8ToCp1251("Оф") + "&#55296;" + Utf8ToCp1251("ис"), cp1251),
         "ссылка на несуществующий символ (строка 4, позиция 28)", ""},
        {"above U+10FFFF in an attribute value",
         StoreText("    <listitem ID=\"1&#x110000;\" Type=\"SPI.TEST.01\" />\n", utf8),
         "ссылка на несуществующий символ (строка 3, позиция 20)", ""},
        {"zero", OneObjectStore("a&#0;", utf8),
         "ссылка на несуществующий символ (строка 4, позиция 27)", ""},
        {"no digits", OneObjectStore("a&#x;", cp1251),
         "ссылка на несуществующий символ (строка 4, позиция 27)", ""},
        {"in a comment", "<!-- &#xD800; -->\n" + OneObjectStore("Офис", utf8), "", "Офис"},
        {"in a CDATA section", OneObjectStore("<![CDATA[&#xD800;]]>", cp1251), "", "&#xD800;"},
        {"a control character", OneObjectStore("a&#x01;b", utf8), "",
         "a\x01"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : UnreadableCopies()) {
            std::remove(DataFile(name).c_str());
        }
        ui_.ClearCalls();
        WriteData(CDeviceHelper::kStoreFileName, c.bytes);
        Start();
        if (c.reason.empty()) {
            ASSERT_NE(helper_->FindObject(1), nullptr);
            EXPECT_EQ(helper_->FindObject(1)->GetName(), c.name);
            EXPECT_TRUE(ui_.GetCalls(CallKind::kMessage).empty());
            ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(1)));
            Start();
            ASSERT_NE(helper_->FindObject(1), nullptr);
            EXPECT_EQ(helper_->FindObject(1)->GetName(), c.name);
            EXPECT_TRUE(UnreadableCopies().empty());
            continue;
        }
        EXPECT_TRUE(helper_->GetObjects().empty());
        const std::vector<std::string> copies = UnreadableCopies();
        ASSERT_EQ(copies.size(), 1u);
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(DataFile(copies[0]), kept));
        EXPECT_EQ(kept, c.bytes);
        const auto messages = ui_.GetCalls(CallKind::kMessage);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find(": " + c.reason + "."), std::string::npos)
            << messages[0].text;
    }
}

}  // namespace
