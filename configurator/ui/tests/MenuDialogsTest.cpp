// The dialogs of the context menu on their own, driven as a user would: the new-device dialog
// in its four modes, the command list, and the digits-only number fields.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "TempFolder.h"
#include "UiTest.h"
#include "base/CodeTables.h"
#include "ui/ActivateControlDlg.h"
#include "ui/ConnectDlg.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/InsertCommandDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/NumberDlg.h"

namespace {

using uitest::UiTest;

// Drives the dialogs directly, without a main window; messages raised by a dialog are collected
// and read back through Boxes().
class MenuDialogsTest : public UiTest {
protected:
    // Runs a new-device dialog with the given fields, types into its number and address edits
    // (null: as preset) and presses Enter; the messages are in Boxes().
    bool Run(CCreateDeviceDlg& dialog, const char* number, const char* address = nullptr) {
        // The dialog is shown first so that its edits can take key presses and the visibility of
        // each field can be checked.
        dialog.show();
        auto* numberEdit = uitest::Find<QLineEdit>(&dialog, "id1001");
        auto* addressEdit = uitest::Find<QLineEdit>(&dialog, "id1002");
        // A null text leaves that edit at its preset; otherwise its content is selected, deleted
        // and replaced by the typed text.
        for (auto [edit, text] : {std::pair{numberEdit, number}, std::pair{addressEdit, address}}) {
            if (text != nullptr) {
                edit->selectAll();
                uitest::Press(edit, Qt::Key_Delete);
                uitest::TypeText(edit, text);
            }
        }
        uitest::Press(&dialog, Qt::Key_Return);
        // A refused entry shows a message and keeps the dialog open, so success needs both the
        // Accepted result and a hidden dialog.
        return dialog.result() == QDialog::Accepted && !dialog.isVisible();
    }

    // Without types, typeIds stays empty; the type box is then disabled and every mode refuses
    // confirmation.
    static CCreateDeviceDlg::Fields FieldsOf(int mode, bool withTypes = true) {
        CCreateDeviceDlg::Fields fields;
        fields.mode = mode;
        if (withTypes) {
            fields.typeIds = {"X.1", "X.2"};
            fields.names = {"Первый", "Второй"};
        }
        return fields;
    }

    // Returns an empty string when no message was shown, so a check never indexes an empty list.
    QString LastBox() const { return Boxes().empty() ? QString() : Boxes().back().text; }
};

TEST_F(MenuDialogsTest, ModesShowTheirFields) {
    const struct {
        int mode;
        const char* numberLabel;
        bool number;
        bool address;
        bool count;
    } cases[] = {
        {CCreateDeviceDlg::kModeTransmitter, "Заводской номер", true, false, false},
        {CCreateDeviceDlg::kModePartition, "Раздел", true, true, false},
        {CCreateDeviceDlg::kModeModule, "Адрес", false, false, false},
        {CCreateDeviceDlg::kModePanel, "Адрес", true, false, true},
    };
    for (const auto& c : cases) {
        CCreateDeviceDlg::Fields fields = FieldsOf(c.mode);
        // A maxCount of 3 gives the count box its entries, although only the panel mode shows that
        // box.
        fields.maxCount = 3;
        CCreateDeviceDlg dialog(fields, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Новое устройство");
        EXPECT_EQ(uitest::Find<QLabel>(&dialog, "id1004")->text(), c.numberLabel) << c.mode;
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1001")->isVisible(), c.number) << c.mode;
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1002")->isVisible(), c.address) << c.mode;
        // The address label is shown and hidden together with the address edit.
        EXPECT_EQ(uitest::Find<QLabel>(&dialog, "id1003")->isVisible(), c.address) << c.mode;
        EXPECT_EQ(uitest::Find<QComboBox>(&dialog, "id1010")->isVisible(), c.count) << c.mode;
        // The continuous box exists on the dialog but stays hidden in all four modes.
        EXPECT_FALSE(uitest::Find<QCheckBox>(&dialog, "id1008")->isVisible()) << c.mode;
        auto* type = uitest::Find<QComboBox>(&dialog, "id1000");
        EXPECT_EQ(type->count(), 2);
        EXPECT_EQ(type->currentIndex(), 0);
    }
}

TEST_F(MenuDialogsTest, WithoutTypesNothingCanBeConfirmed) {
    for (int mode : {0, 1, 2, 3}) {
        ClearBoxes();
        CCreateDeviceDlg::Fields fields = FieldsOf(mode, false);
        fields.maxCount = 1;
        CCreateDeviceDlg dialog(fields, nullptr);
        EXPECT_FALSE(uitest::Find<QComboBox>(&dialog, "id1000")->isEnabled());
        // Even with valid numbers typed, the missing type is the reason for refusal in every mode.
        EXPECT_FALSE(Run(dialog, "5", "5"));
        EXPECT_EQ(LastBox(), "Необходимо выбрать тип устройства") << mode;
    }
}

TEST_F(MenuDialogsTest, TheChecksOfEachMode) {
    const struct {
        int mode;
        const char* number;
        const char* address;
        int maxCount;
        const char* message;  // null: accepted
    } cases[] = {
        {0, "", nullptr, 0, "Необходимо задать идентификатор устройства"},
        {0, "0", nullptr, 0, nullptr},
        {0, "2147483647", nullptr, 0, nullptr},
        {0, "4000000000", nullptr, 0, "Идентификатор устройства не может быть больше 2147483647"},
        {1, "2147483648", "1", 0, "Идентификатор устройства не может быть больше 2147483647"},
        {3, "99999999999", nullptr, 4, "Адрес устройства должен быть в пределах от 0 до 127"},
        {1, "", "1", 0, "Необходимо задать раздел устройства"},
        {1, "300", "", 0, "Необходимо задать адрес/раздел устройства"},
        {1, "300", "128", 0, "Адрес устройства должен быть в пределах от 0 до 127"},
        {1, "300", "127", 0, nullptr},
        {3, "", nullptr, 4, "Необходимо задать адрес устройства"},
        {3, "128", nullptr, 4, "Адрес устройства должен быть в пределах от 0 до 127"},
        {3, "12", nullptr, 0, "Количество устройств на интерфейсе не может быть больше 16"},
        {3, "127", nullptr, 4, nullptr},
        {2, nullptr, nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        ClearBoxes();
        CCreateDeviceDlg::Fields fields = FieldsOf(c.mode);
        fields.maxCount = c.maxCount;
        // The module mode gets a caller-set number of 128, which it never shows; the other modes
        // start from 0. For example, panel mode with "128" breaks the 0 to 127 address range, and
        // "12" with a maxCount of 0 is refused with the count message.
        fields.number = c.mode == CCreateDeviceDlg::kModeModule ? 128 : 0;
        CCreateDeviceDlg dialog(fields, nullptr);
        const bool accepted = Run(dialog, c.number, c.address);
        // The label names the mode and the typed number, with "-" for the preset, so a failing row
        // can be found in the table.
        const std::string label = std::to_string(c.mode) + " " + (c.number ? c.number : "-");
        if (c.message == nullptr) {
            EXPECT_TRUE(accepted) << label << " " << LastBox().toStdString();
            EXPECT_TRUE(Boxes().empty()) << label;
        } else {
            EXPECT_FALSE(accepted) << label;
            EXPECT_EQ(LastBox(), c.message) << label;
            ASSERT_FALSE(Boxes().empty());
            // Each validation message has an empty caption.
            EXPECT_EQ(Boxes().back().caption, "");
        }
    }
}

TEST_F(MenuDialogsTest, OkReturnsTheChosenFields) {
    CCreateDeviceDlg::Fields fields = FieldsOf(CCreateDeviceDlg::kModePanel);
    fields.maxCount = 3;
    fields.number = 7;
    CCreateDeviceDlg dialog(fields, nullptr);
    dialog.show();
    // Index 1 of the type box is "X.2"; index 2 of the count box stands for 3 devices, so the
    // counts run from 1 upward.
    uitest::PickWithKeys(uitest::Find<QComboBox>(&dialog, "id1000"), 1);
    uitest::PickWithKeys(uitest::Find<QComboBox>(&dialog, "id1010"), 2);
    // A null number keeps the preset 7, and the result shows it unchanged.
    ASSERT_TRUE(Run(dialog, nullptr));
    EXPECT_EQ(dialog.GetFields().chosenTypeId, "X.2");
    EXPECT_EQ(dialog.GetFields().number, 7);
    EXPECT_EQ(dialog.GetFields().count, 3);
    EXPECT_FALSE(dialog.GetFields().master);

    // The module mode keeps the caller's hidden 128.
    CCreateDeviceDlg::Fields module = FieldsOf(CCreateDeviceDlg::kModeModule);
    module.number = 128;
    CCreateDeviceDlg moduleDialog(module, nullptr);
    ASSERT_TRUE(Run(moduleDialog, nullptr));
    EXPECT_EQ(moduleDialog.GetFields().number, 128);
    EXPECT_EQ(moduleDialog.GetFields().chosenTypeId, "X.1");
}

TEST_F(MenuDialogsTest, NumberFieldsTakeDigitsOnly) {
    CCreateDeviceDlg dialog(FieldsOf(CCreateDeviceDlg::kModePartition), nullptr);
    dialog.show();
    for (const char* name : {"id1001", "id1002"}) {
        auto* edit = uitest::Find<QLineEdit>(&dialog, name);
        edit->clear();
        // Letters and the minus sign are dropped as they are typed, so "12abc-3" leaves "123".
        uitest::TypeText(edit, "12abc-3");
        EXPECT_EQ(edit->text(), "123") << name;
    }
    CActivateControlDlg output("1", nullptr);
    output.show();
    auto* edit = uitest::Find<QLineEdit>(&output, "id1024");
    // The preset "1" is not cleared, and the typed text lands after it, so "x2" leaves "12".
    uitest::TypeText(edit, "x2");
    EXPECT_EQ(edit->text(), "12");
}

TEST_F(MenuDialogsTest, NumbersBeyond32BitsAreRefusedWithAMessage) {
    using Make = std::function<std::unique_ptr<QDialog>()>;
    // Each case builds its dialog through a factory, so every row starts from a fresh dialog and
    // the table can mix dialog types.
    const struct {
        Make make;
        const char* edit;
        const char* typed;
        const char* message;  // null: accepted
    } cases[] = {
        {[] { return std::make_unique<CNumberDlg>(""); }, "id1027", "2147483647", nullptr},
        {[] { return std::make_unique<CNumberDlg>(""); }, "id1027", "2147483648",
         "Серийный номер не может быть больше 2147483647"},
        {[] { return std::make_unique<CNumberDlg>(""); }, "id1027", "123456789012345678901234",
         "Серийный номер не может быть больше 2147483647"},
        {[] { return std::make_unique<CActivateControlDlg>("1", nullptr); }, "id1024", "4294967297",
         "Номер выхода управления не может быть больше 2147483647"},
        {[] { return std::make_unique<CActivateControlDlg>("1", nullptr); }, "id1024", "", nullptr},
        {[] {
             return std::make_unique<CConnectDlg>(
                 CConnectDlg::Values{"localhost", "5000", "", "", ""}, QStringList{"4.0"});
         },
         "id1013", "50000000000", "Порт сервера не может быть больше 2147483647"},
    };
    for (const auto& c : cases) {
        ClearBoxes();
        // The dialog is owned here and destroyed at the end of each pass.
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        auto* edit = uitest::Find<QLineEdit>(dialog.get(), c.edit);
        edit->selectAll();
        uitest::Press(edit, Qt::Key_Delete);
        uitest::TypeText(edit, c.typed);
        uitest::Press(edit, Qt::Key_Return);
        const std::string label = std::string(c.edit) + " " + c.typed;
        if (c.message == nullptr) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << label;
            EXPECT_TRUE(Boxes().empty()) << label;
            continue;
        }
        // A number above 2147483647, even one far wider than 64 bits, keeps the dialog open with
        // exactly one message; an empty output number is accepted.
        EXPECT_TRUE(dialog->isVisible()) << label;
        ASSERT_EQ(Boxes().size(), 1u) << label;
        EXPECT_EQ(Boxes()[0].text, c.message) << label;
        EXPECT_EQ(Boxes()[0].caption, "") << label;
        // The number stays as typed, ready to be corrected.
        EXPECT_EQ(edit->text(), c.typed) << label;
        // The typed text is left selected, so the next typing replaces it.
        EXPECT_EQ(edit->selectedText(), c.typed) << label;
    }
}

TEST_F(MenuDialogsTest, CommandListOffersCodesFrom1To168AndAsksForOne) {
    // Codes outside 1 to 168 (0, 169 and -5) are left out, which leaves the rows for 1, 168 and 27
    // in the given order, so row 2 is code 27.
    CInsertCommandDlg dialog({0, 1, 168, 169, -5, 27}, nullptr);
    dialog.show();
    auto* list = uitest::Find<QTreeWidget>(&dialog, "id1005");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "Команда");
    EXPECT_EQ(list->columnWidth(0), 400);
    // Widened, the column takes the width the list gains.
    dialog.resize(dialog.width() + 120, dialog.height());
    QApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), 520);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromStdString(GetCommandName(1)));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QString::fromStdString(GetCommandName(27)));
    // Return with no row selected shows a message and leaves the dialog open.
    uitest::Press(list, Qt::Key_Return);
    EXPECT_EQ(LastBox(), "Выберите команду");
    EXPECT_TRUE(dialog.isVisible());

    // Only codes outside the range: an empty list that can never be confirmed.
    ClearBoxes();
    CInsertCommandDlg empty({200, 0}, nullptr);
    empty.show();
    EXPECT_EQ(uitest::Find<QTreeWidget>(&empty, "id1005")->topLevelItemCount(), 0);
    uitest::Press(&empty, Qt::Key_Return);
    EXPECT_EQ(LastBox(), "Выберите команду");
    EXPECT_TRUE(empty.isVisible());
}

TEST_F(MenuDialogsTest, TheFirmwareFileIsChosenInAnOpenFileDialog) {
    testsupport::TempFolder temp;
    const std::string file = temp.Write("прошивка.sbin", "x");
    CLoadSoftDlg dialog("", false, nullptr);
    dialog.show();
    QStringList filters;
    // This handler answers the file dialog that the browse button opens, records its filters and
    // picks the temporary file.
    uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
        filters = files.nameFilters();
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
        files.selectFile(QString::fromStdString(file));
        // The cast reaches QDialog::accept, which closes the file dialog with the selection
        // confirmed.
        static_cast<QDialog&>(files).accept();
    });
    uitest::Find<QPushButton>(&dialog, "id1029")->click();
    EXPECT_EQ(filters, (QStringList{"Файлы с прошивками(*.sbin)", "All Files(*.*)"}));
    EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1016")->text(), QString::fromStdString(file));
    uitest::Press(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.GetFile(), QString::fromStdString(file));
    // The continuous box was never touched, so it stays off after confirming.
    EXPECT_FALSE(dialog.GetContinuous());
}

}  // namespace
