// Templates from the context menu on the real main window, read back from the files on disk.
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "FileConditions.h"
#include "MenuTest.h"
#include "base/FileHelpers.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceTemplateDlg.h"
#include "ui/LoadTemplateDlg.h"
#include "ui/PaneContainer.h"

namespace {

using uitest::MenuTest;

// Drives the template commands of the device context menu on a live main window and checks the
// .dvt files they leave on disk. Each helper first arms a handler for the modal dialog, then
// chooses the menu command that opens it, because the handler is what fills in and closes the
// dialog.
class TemplateMenuTest : public MenuTest {
protected:
    // Saves an object's parameters under a name typed into the save dialog; the names the
    // dialog offered are written to `offered`.
    void SaveAs(int objectId, const QString& name, QStringList* offered = nullptr) {
        uitest::WhenDialogOpens<CDeviceTemplateDlg>([=](CDeviceTemplateDlg& dialog) {
            auto* names = uitest::Find<QComboBox>(&dialog, "id1023");
            // A fresh save dialog starts with the default name in the editable combo box, and the
            // names of the existing templates are its items; that is how `offered` is filled.
            EXPECT_EQ(names->currentText(), "Новый шаблон");
            if (offered != nullptr) {
                for (int n = 0; n < names->count(); ++n) {
                    offered->append(names->itemText(n));
                }
            }
            // Selecting all and pressing Delete empties the preset text, so the typed name
            // replaces it instead of being appended to it.
            names->lineEdit()->selectAll();
            uitest::Press(names->lineEdit(), Qt::Key_Delete);
            uitest::TypeText(names->lineEdit(), name);
            uitest::Press(names->lineEdit(), Qt::Key_Return);
        });
        Choose(ItemOf(objectId), CDeviceMenu::kCmdSaveTemplate);
    }

    // Opens the load dialog of an object, notes what it offers and chooses row `row` (-1:
    // "Отмена").
    QStringList Load(int objectId, int row) {
        QStringList offered;
        uitest::WhenDialogOpens<CLoadTemplateDlg>([&offered, row](CLoadTemplateDlg& dialog) {
            auto* list = uitest::Find<QTreeWidget>(&dialog, "id1005");
            for (int n = 0; n < list->topLevelItemCount(); ++n) {
                offered.append(list->topLevelItem(n)->text(0));
            }
            // Row -1 closes the dialog with Escape, so nothing is loaded, but the offered names
            // have already been collected.
            if (row < 0) {
                uitest::Press(list, Qt::Key_Escape);
                return;
            }
            list->setCurrentItem(list->topLevelItem(row));
            uitest::Press(list, Qt::Key_Return);
        });
        Choose(ItemOf(objectId), CDeviceMenu::kCmdLoadTemplate);
        return offered;
    }

    // A missing parameter fails the check and yields an empty string, so the comparisons after it
    // still run.
    std::string Parameter(int objectId, int id) {
        std::string value;
        EXPECT_TRUE(Object(objectId)->GetParameterValue(id, value));
        return value;
    }

    bool DataExists(const std::string& name) const {
        return std::filesystem::exists(DataFile(name));
    }
};

TEST_F(TemplateMenuTest, ANewNameMakesAFileWithOneEntryAndASecondTypeAddsOne) {
    StartWith(uitest::kSampleTree);
    // Gives parameter 258 the value 15 so the saved file can be searched for exactly that entry.
    ASSERT_TRUE(Object(1)->ImportParameters("258=15\r\n"));
    QStringList offered;
    SaveAs(1, "Объект", &offered);
    // No template exists yet, so the combo box holds no names, and the new file holds a single
    // listitem with ID 0 for this object's type.
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(Boxes().empty());
    const std::string first = ReadData("Объект.dvt");
    EXPECT_NE(first.find("<listitem ID=\"0\" Type=\"SPI.TEST.01\">"), std::string::npos);
    EXPECT_NE(first.find("<var name=\"258\">15</var>"), std::string::npos);
    // Parameters only: no identity.
    EXPECT_EQ(first.find("DeviceID"), std::string::npos);
    EXPECT_EQ(first.find("Password"), std::string::npos);

    offered.clear();
    // Object 3 has another type. Saving it under the same name adds a second listitem to the same
    // file, and both types are found afterwards.
    SaveAs(3, "Объект", &offered);
    EXPECT_EQ(offered, QStringList{"Объект"});
    const std::string both = ReadData("Объект.dvt");
    EXPECT_NE(both.find("Type=\"SPI.TEST.01\""), std::string::npos);
    EXPECT_NE(both.find("Type=\"PKP.TEST.01\""), std::string::npos);

    // Both kinds are offered the file; a partition is not.
    EXPECT_EQ(Load(8, -1), QStringList{"Объект"});
    EXPECT_EQ(Load(4, -1), QStringList{"Объект"});
    EXPECT_EQ(Load(7, -1), QStringList{});
}

TEST_F(TemplateMenuTest, LoadingChangesParametersButNoIdentity) {
    StartWith(uitest::kSampleTree);
    ASSERT_TRUE(Object(1)->ImportParameters("257=7\r\n258=45\r\n"));
    SaveAs(1, "Склад");
    // Identity values are given to object 8 and written to the store before loading, so the checks
    // after the restart can show that the template left them alone.
    Object(8)->SetConfigValue(CDeviceObject::kPasswordKey, "1234");
    Object(8)->SetConfigValue(CDeviceObject::kPhoneNumberKey, "555");
    Frame().GetDeviceHelper().SaveObject(Object(8));
    // The selection starts on another object. Loading through object 8's menu leaves object 8
    // current and alone in the selection, with a pane still shown.
    Click(ItemOf(1));
    EXPECT_EQ(Load(8, 0), QStringList{"Склад"});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(CurrentId(), 8);
    EXPECT_EQ(SelectedIds(), std::vector<int>{8});
    EXPECT_NE(Frame().GetPaneContainer()->GetClient(), nullptr);
    // Restarting reads everything back from disk, so the values compared below are what was saved,
    // not what is held in memory.
    Restart();
    EXPECT_EQ(Parameter(8, 257), "7");
    EXPECT_EQ(Parameter(8, 258), "45");
    CDeviceObject* loaded = Object(8);
    EXPECT_EQ(loaded->GetName(), "Склад");
    // The device ID, password and phone set above survive the load; the template changed only
    // parameters 257 and 258.
    EXPECT_EQ(loaded->GetDeviceID(), 200);
    EXPECT_EQ(loaded->GetPassword(), "1234");
    EXPECT_EQ(loaded->GetPhoneNumber(), "555");
}

TEST_F(TemplateMenuTest, AnEmptyFolderOffersNothingAndTheLoadCannotBeConfirmed) {
    StartWith(uitest::kSampleTree);
    uitest::WhenDialogOpens<CLoadTemplateDlg>([](CLoadTemplateDlg& dialog) {
        auto* list = uitest::Find<QTreeWidget>(&dialog, "id1005");
        EXPECT_EQ(list->topLevelItemCount(), 0);
        // accept() with an empty list must leave the dialog open. Escape then closes it, and no
        // message box may follow.
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << "OK without a row does nothing";
        uitest::Press(list, Qt::Key_Escape);
    });
    Choose(ItemOf(1), CDeviceMenu::kCmdLoadTemplate);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TemplateMenuTest, NamesThatLeaveTheFolderAreRefusedBeforeAnyFileIsTouched) {
    StartWith(uitest::kSampleTree);
    const std::filesystem::path data(DataFolder());
    // The subfolder exists so that "sub/x" is refused for its separator, not because its target
    // folder is missing.
    std::filesystem::create_directories(data / "sub");
    const std::string tooLong(300, 'x');  // more than a file name can hold
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Имя шаблона не может быть пустым"},
        {"sub/x", "Невозможно сохранить шаблон"},
        {"../outside", "Невозможно сохранить шаблон"},
        {"..", "Невозможно сохранить шаблон"},
        {".", "Невозможно сохранить шаблон"},
        {".hidden", "Невозможно сохранить шаблон"},
        {tooLong.c_str(),
         "Невозможно сохранить шаблон: не удалось создать временный файл рядом с ним: слишком "
         "длинное имя файла"},
    };
    for (const auto& c : cases) {
        // Boxes are cleared for each case, so exactly one box with an empty caption belongs to
        // each refused name.
        ClearBoxes();
        SaveAs(1, QString::fromUtf8(c.name));
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].text, c.message) << c.name;
        EXPECT_EQ(Boxes()[0].caption, "");
    }
    // None of the refused names left a file inside the data folder, in the subfolder or beside the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(data / "sub" / "x.dvt"));
    EXPECT_FALSE(std::filesystem::exists(data.parent_path() / "outside.dvt"));
    EXPECT_FALSE(std::filesystem::exists(data / "..dvt"));
    EXPECT_FALSE(std::filesystem::exists(data / ".hidden.dvt"));
    // A name with a dot inside is an ordinary file name.
    ClearBoxes();
    SaveAs(1, "v1.2");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(DataExists("v1.2.dvt"));
}

TEST_F(TemplateMenuTest, AnUnreadableTemplateIsSetAsideNotReplaced) {
    StartWith(uitest::kSampleTree);
    // An unterminated list element stands in for a template file that cannot be parsed.
    const std::string broken = "<list><listitem ID=\"0\" Type=\"SPI";
    WriteData("Старый.dvt", broken);
    // Unreadable files are not offered.
    EXPECT_EQ(Load(1, -1), QStringList{});
    // Saving under the broken file's name moves that file aside as Старый.dvt.unreadable-* and
    // shows an error box, then writes a fresh file. The copy set aside keeps the broken bytes
    // unchanged.
    SaveAs(1, "Старый");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_TRUE(Boxes()[0].text.contains("Старый.dvt.unreadable-"))
        << Boxes()[0].text.toStdString();
    std::vector<std::string> aside;
    ASSERT_TRUE(FindFiles(DataFolder(), "Старый.dvt.unreadable-*", aside, true));
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(aside[0], kept));
    EXPECT_EQ(kept, broken);
    const std::string fresh = ReadData("Старый.dvt");
    EXPECT_NE(fresh.find("<listitem ID=\"0\" Type=\"SPI.TEST.01\">"), std::string::npos);
    EXPECT_EQ(Load(1, -1), QStringList{"Старый"});
}

// A template name whose file is a named pipe, a folder, a device or far too large: not offered
// for loading, not saved into (the message tells why), nothing waits on the pipe, the device is
// never opened and all stay as they were.
TEST_F(TemplateMenuTest, ATemplateThatIsNoFileIsNeitherOfferedNorReplaced) {
    StartWith(uitest::kSampleTree);
    // There is one name for each way a template path can fail to be a regular file: a named pipe,
    // a folder, a link to a device and a sparse file.
    testsupport::NamedPipe pipe(DataFile("Канал.dvt"));
    ASSERT_EQ(::mkdir(DataFile("Папка.dvt").c_str(), 0700), 0);
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), DataFile("Порт.dvt")));
    // 64 << 30 is 68,719,476,736 bytes (64 GiB). Because the file is sparse, it takes almost no
    // disk space.
    const long long hugeSize = 64LL << 30;
    ASSERT_TRUE(testsupport::MakeSparseFile(DataFile("Огромный.dvt"),
                                            static_cast<unsigned long long>(hugeSize)));
    EXPECT_EQ(Load(1, -1), QStringList{});
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"Канал", "это не обычный файл"},
        {"Папка", "это папка"},
        {"Порт", "это не обычный файл"},
        {"Огромный", "файл слишком велик"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoxes();
        SaveAs(1, c.name);
        // Each case gets one box with an empty caption, holding the shared prefix plus its own
        // reason.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "");
        EXPECT_EQ(Boxes()[0].text, QString("Невозможно сохранить шаблон: ") + c.reason);
    }
    // Afterwards nothing was opened or waited on and each target is intact. Unlike the
    // unreadable-file case, no copy was set aside.
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(pipe.Exists());
    EXPECT_TRUE(IsDirectory(DataFile("Папка.dvt")));
    EXPECT_FALSE(device.WasOpened());
    EXPECT_EQ(testsupport::FileSize(DataFile("Огромный.dvt")), hugeSize);
    std::vector<std::string> aside;
    ASSERT_TRUE(FindFiles(DataFolder(), "*.unreadable-*", aside, false));
    EXPECT_TRUE(aside.empty());
}

}  // namespace
