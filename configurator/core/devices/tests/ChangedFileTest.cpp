// A save replaces only the file the program last read or wrote: a store or template that another
// program changed, replaced or made in the meantime is kept aside byte for byte, the save goes
// on, and the user is told where the other file went.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DeviceTestSupport.h"
#include "OtherProgramEdits.h"

namespace {

using devicetest::ListItemText;
using devicetest::StoreText;
using Call = CUserInterfaceRecorder::Call;
using CallKind = CUserInterfaceRecorder::CallKind;

std::vector<std::string> ChangedCopies(const std::string& folder, const std::string& name) {
    std::vector<std::string> copies;
    FindFiles(folder, name + ".changed-*", copies, true);
    return copies;
}

// The one copy kept aside of the file `name` of `folder`, which must hold `other`; empty (and the
// test failed) when there is not exactly one.
std::string ExpectOneKeptCopy(const std::string& folder, const std::string& name,
                              const std::string& other) {
    const std::vector<std::string> copies = ChangedCopies(folder, name);
    EXPECT_EQ(copies.size(), 1u);
    std::string kept;
    if (copies.size() != 1 || !ReadWholeFile(copies[0], kept)) {
        ADD_FAILURE() << "no copy of " << name << " to read";
        return {};
    }
    EXPECT_EQ(kept, other);
    return copies[0];
}

// The box that tells where another program's file went and what took its place.
void ExpectToldKeptAside(const Call& message, const std::string& path, const std::string& aside,
                         const std::string& written) {
    EXPECT_EQ(message.caption, "Внимание");
    EXPECT_EQ(message.icon, CUserInterface::MessageIcon::kWarning);
    EXPECT_EQ(message.text, "Файл \"" + path +
                                "\" изменён другой программой после того, как конфигуратор "
                                "прочитал или записал его.\nИзменённый файл сохранён под именем "
                                "\"" +
                                aside + "\". " + written);
}

// Another program's changes to a store or template: an element added.
std::vector<testsupport::OtherProgramEdit> OtherProgramsEdits() {
    return testsupport::ChangingEdits("<!-- правка -->\n");
}

class ChangedStoreTest : public devicetest::HelperFixture {
protected:
    void SetUp() override {
        THelperFixture::SetUp();
        Start();
        object_ = Add("SPI.TEST.01", 100, -1);
        object_->SetName("Склад");
        ASSERT_TRUE(helper_->SaveObject(object_));
        ui_.ClearCalls();
    }

    // Saves a new name; true when the file then holds it.
    bool SaveName(const std::string& name) {
        object_->SetName(name);
        CXmlHelper stored;
        return helper_->SaveObject(object_) &&
               stored.LoadXmlFile(StorePath()) == XmlLoadResult::kLoaded &&
               stored.ToXmlText().find("<var name=\"Name\">" + name + "</var>") !=
                   std::string::npos;
    }

    CDeviceObject* object_ = nullptr;
};

// The program's own saves one after another, of every kind, and across a new start, set
// nothing aside; each of another program's edits is kept aside once, and the program's next save
// finds its own file again. A store another program removed is simply written anew.
TEST_F(ChangedStoreTest, OnlyAnotherProgramsStoreIsKeptAsideAndTheSaveGoesOn) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(SaveName("Склад " + std::to_string(round)));
    }
    CDeviceObject* panel = Add("PKP.TEST.01", 5, 100);
    ASSERT_NE(panel, nullptr);
    helper_->RemoveObject(panel);
    Start();
    object_ = helper_->FindObject(1);
    ASSERT_TRUE(SaveName("Офис"));
    ASSERT_EQ(std::remove(StorePath().c_str()), 0);
    ASSERT_TRUE(SaveName("Склад"));
    EXPECT_TRUE(ChangedCopies(DataFolder(), "devices.xml").empty());
    EXPECT_TRUE(ui_.GetCalls().empty());

    for (const testsupport::OtherProgramEdit& edit : OtherProgramsEdits()) {
        SCOPED_TRACE(edit.what);
        ui_.ClearCalls();
        const std::string other = edit.apply(StorePath(), ReadStore());
        ASSERT_TRUE(SaveName("Офис"));

        const std::string kept = ExpectOneKeptCopy(DataFolder(), "devices.xml", other);
        ASSERT_FALSE(kept.empty());
        const std::vector<Call> messages = ui_.GetCalls(CallKind::kMessage);
        ASSERT_EQ(messages.size(), 1u);
        ExpectToldKeptAside(messages[0], StorePath(), kept,
                            "На его место записан список устройств из конфигуратора.");

        ASSERT_TRUE(SaveName("Склад"));
        EXPECT_EQ(ChangedCopies(DataFolder(), "devices.xml").size(), 1u);
        EXPECT_EQ(ui_.GetCalls().size(), 1u);
        ASSERT_EQ(std::remove(kept.c_str()), 0);
    }
}

// A store another program only touched, or wrote with the bytes it held, is no change: nothing is
// kept aside and nothing is told.
TEST_F(ChangedStoreTest, AStoreWrittenWithTheSameBytesIsNoChange) {
    for (const testsupport::OtherProgramEdit& edit : testsupport::SameBytesEdits()) {
        SCOPED_TRACE(edit.what);
        edit.apply(StorePath(), ReadStore());
        ASSERT_TRUE(SaveName("Офис"));
        ASSERT_TRUE(SaveName("Склад"));
    }
    EXPECT_TRUE(ChangedCopies(DataFolder(), "devices.xml").empty());
    EXPECT_TRUE(ui_.GetCalls().empty());
}

// A user interface whose first box lets another program act at that moment.
class CInterruptedUserInterface : public CHeadlessDeviceUserInterface {
public:
    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override {
        CHeadlessDeviceUserInterface::ShowMessage(caption, text, icon);
        if (otherProgram_) {
            std::exchange(otherProgram_, nullptr)();
        }
    }
    void SetOtherProgram(std::function<void()> otherProgram) {
        otherProgram_ = std::move(otherProgram);
    }

private:
    std::function<void()> otherProgram_;
};

class ChangedTemplateTest : public devicetest::THelperFixture<CInterruptedUserInterface> {
protected:
    void SetUp() override {
        THelperFixture::SetUp();
        Start();
        object_ = Add("SPI.TEST.01", 100, -1);
        ui_.ClearCalls();
    }

    std::string TemplatePath() const { return DataFile("Основной.dvt"); }

    CDeviceObject* object_ = nullptr;
};

// Saves into a template nobody else changed set nothing aside. When a template that cannot be
// read goes aside, and another program writes a new one in its place before the save, that one
// is kept aside too.
TEST_F(ChangedTemplateTest, OnlyAnotherProgramsTemplateIsKeptAside) {
    WriteData("Основной.dvt", StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}})));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(object_->ImportParameters("258=" + std::to_string(round) + "\r\n"));
        ASSERT_TRUE(helper_->SaveTemplate(object_, TemplatePath()));
        ASSERT_TRUE(helper_->ApplyTemplate(object_, TemplatePath()));
    }
    EXPECT_TRUE(ChangedCopies(DataFolder(), "Основной.dvt").empty());
    EXPECT_TRUE(ui_.GetCalls().empty());

    WriteData("Основной.dvt", "<list><listitem");
    const std::string other = StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}}));
    ui_.SetOtherProgram([&] { EXPECT_TRUE(WriteFileAtomically(TemplatePath(), other)); });
    ASSERT_TRUE(helper_->SaveTemplate(object_, TemplatePath()));

    const std::string kept = ExpectOneKeptCopy(DataFolder(), "Основной.dvt", other);
    const std::vector<Call> messages = ui_.GetCalls(CallKind::kMessage);
    ASSERT_EQ(messages.size(), 2u);
    ExpectToldKeptAside(messages[1], TemplatePath(), kept,
                        "На его место записан шаблон с параметрами устройства.");
    std::vector<std::string> types;
    ASSERT_TRUE(helper_->ListTemplateTypes(TemplatePath(), types));
    EXPECT_EQ(types, std::vector<std::string>{"SPI.TEST.01"});
}

// The document a template is read into and saved from: another program's change between the
// two is kept; a document that read no file at that path replaces what is there, as before.
TEST(ChangedXmlFileTest, ADocumentReplacesOnlyTheFileItReadOrWrote) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("a.dvt", StoreText(""));
    for (const testsupport::OtherProgramEdit& edit : OtherProgramsEdits()) {
        SCOPED_TRACE(edit.what);
        CXmlHelper document;
        ASSERT_EQ(document.LoadXmlFile(path), XmlLoadResult::kLoaded);
        const std::string other = edit.apply(path, folder.Read("a.dvt"));
        std::string kept = "не тронут";
        ASSERT_TRUE(document.SaveXmlFile(path, nullptr, &kept));
        EXPECT_EQ(ChangedCopies(folder.Path(), "a.dvt"), std::vector<std::string>{kept});
        EXPECT_EQ(folder.Read(kept.substr(folder.Path().size() + 1)), other);
        EXPECT_EQ(folder.Read("a.dvt"), document.ToXmlText());
        std::string again = "не тронут";
        ASSERT_TRUE(document.SaveXmlFile(path, nullptr, &again));
        EXPECT_EQ(again, "");
        ASSERT_EQ(std::remove(kept.c_str()), 0);
    }
    // Read as missing, then made by another program.
    CXmlHelper missing;
    const std::string newPath = folder.File("b.dvt");
    ASSERT_EQ(missing.LoadXmlFile(newPath), XmlLoadResult::kMissing);
    folder.Write("b.dvt", "другой");
    std::string aside;
    ASSERT_TRUE(missing.SaveXmlFile(newPath, nullptr, &aside));
    EXPECT_EQ(ChangedCopies(folder.Path(), "b.dvt"), std::vector<std::string>{aside});
    // Never read from the path: nothing to compare with.
    CXmlHelper parsed;
    ASSERT_TRUE(parsed.ParseXmlText(StoreText("")));
    ASSERT_TRUE(parsed.SaveXmlFile(path, nullptr, &aside));
    EXPECT_EQ(aside, "");
    EXPECT_TRUE(ChangedCopies(folder.Path(), "a.dvt").empty());
}

}  // namespace
