// The page "Дополнительно" with the SIM cards' PIN codes, the password dialog that the password
// block opens on the GUI thread while a job's worker builds the block, and the value dialog.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include "PageTest.h"
#include "transmitter/pages/Frame_Extended.h"
#include "transmitter/pages/ValueDlg.h"

namespace {

// Every test here works on tab 1, the page "Дополнительно", so opening a type also shows that tab.
class ExtendedPageTest : public PageTest {
protected:
    void Open(std::string_view typeId) {
        PageTest::Open(typeId);
        ShowTab(1);
    }
};

// Each type is paired with the block code that its PIN edits report on every typed character: 143
// for "SPI.Irvak.W6.01" and 25 for the other two.
TEST_F(ExtendedPageTest, PinEditsTakeFourCharactersShownAsDots) {
    for (const auto& [typeId, writeCode] :
         {std::pair{"SPI.Irvak.W6.01", 143}, {"SPI.Irvak.R6", 25}, {"SPI.LMR.01", 25}}) {
        SCOPED_TRACE(typeId);
        Open(typeId);
        EXPECT_EQ(Tabs()->currentWidget()->objectName(), "CFrame_Extended");
        for (int control : {1009, 1010}) {
            ASSERT_NE(Edit(control), nullptr);
            EXPECT_TRUE(Edit(control)->isVisible());
            EXPECT_EQ(Edit(control)->echoMode(), QLineEdit::Password);
            // The caption is the first QLabel under the edit's parent, and its buddy must be this
            // edit.
            auto* label =
                qobject_cast<QLabel*>(Edit(control)->parentWidget()->findChild<QLabel*>());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "PIN");
            EXPECT_EQ(label->buddy(), Edit(control));
        }
        // The text is typed character by character, so the edit's four-character limit refuses the
        // fifth, and that fifth character is neither stored nor reported.
        RetypeEdit(1009, "12345");
        EXPECT_EQ(Edit(1009)->text(), "1234") << "the fifth character is refused";
        EXPECT_EQ(Parameter(3845), "1234");
        RetypeEdit(1010, "98");
        EXPECT_EQ(Parameter(3846), "98");
        const std::vector<int32_t> codes = WriteCodes();
        // The six reports are four accepted characters in 1009 plus two in 1010.
        EXPECT_EQ(codes.size(), 6u) << "one report per typed character";
        EXPECT_EQ(std::ranges::count(codes, writeCode), static_cast<long>(codes.size()));
    }
}

// Block 143 is 160 bytes long and puts the default PIN "8461" in bytes 28 to 31 when 3845 is
// empty. Block 25 is 24 bytes long and leaves its PIN bytes 7 to 11 zero instead.
TEST_F(ExtendedPageTest, AClearedMainPinSendsTheDefaultPinInBlock143AndNothingInBlock25) {
    Open("SPI.Irvak.R3.03");
    RetypeEdit(1009, "");
    EXPECT_EQ(Parameter(3845), "");
    std::vector<uint8_t> block;
    ASSERT_EQ(BuildBlock(143, block), kPluginStatusOk);
    ASSERT_EQ(block.size(), 160u);
    EXPECT_EQ(std::string(block.begin() + 28, block.begin() + 32), "8461");

    Open("SPI.Irvak.R6.02");
    // Typing "7" first means the empty value comes from clearing the edit, not from a field that
    // was never touched.
    RetypeEdit(1009, "7");
    RetypeEdit(1009, "");
    ASSERT_EQ(BuildBlock(25, block), kPluginStatusOk);
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 7, block.begin() + 12),
              std::vector<uint8_t>(5, 0));
}

// Edits 1005 to 1008 exist but stay hidden. Attaching still fills them from the parameters.
TEST_F(ExtendedPageTest, TheHiddenFieldsHoldTheThresholdsAndUssdRequests) {
    Open("SPI.Irvak.L3.02");
    Device().SetParameterText(3841, "12.500000");
    Device().SetParameterText(3842, "*100#");
    Device().SetParameterText(3843, "x");
    Device().SetParameterText(3846, "4321");
    ASSERT_EQ(Attach(), kPluginStatusOk);
    for (int control : {1005, 1006, 1007, 1008}) {
        ASSERT_NE(Edit(control), nullptr);
        EXPECT_FALSE(Edit(control)->isVisible()) << control;
    }
    // "12.500000" is shown by its whole part, and the text "x" in 3843 is shown as "0" below.
    EXPECT_EQ(Edit(1005)->text(), "12");
    EXPECT_EQ(Edit(1006)->text(), "*100#");
    EXPECT_EQ(Edit(1007)->text(), "0");
    EXPECT_EQ(Edit(1010)->text(), "4321");
    // Only typing reports and stores; filling the edits on Attach does neither.
    EXPECT_TRUE(WriteCodes().empty()) << "filling the page reports nothing";
    EXPECT_EQ(Parameter(3841), "12.500000") << "filling the page stores nothing";
}

// After the page host is rebuilt, the new edits must both show the stored value and store what is
// typed.
TEST_F(ExtendedPageTest, APageWindowMadeAnewShowsAndStoresThroughItsNewEdits) {
    Open("SPI.Irvak.L3.02");
    Device().SetParameterText(3846, "1111");
    RemakePageHost();
    ASSERT_EQ(Attach(), kPluginStatusOk);
    // The rebuilt host starts on its own tab, so tab 1 is shown again.
    ShowTab(1);
    EXPECT_EQ(Edit(1010)->text(), "1111");
    RetypeEdit(1009, "22");
    EXPECT_EQ(Parameter(3845), "22");
}

TEST_F(ExtendedPageTest, ThePasswordDialogRefusesAnEmptyPasswordAndGivesTheBlockTheEnteredOne) {
    Open("SPI.Irvak.W6.01");
    bool onGuiThread = false;
    QString title;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // The handler runs once the dialog is modal. Its first "OK" (id1) with an empty edit must be
    // refused, leaving the dialog open; only the second "OK", after typing, closes it.
    AnswerModalDialog("CPasswordDlg", [&](QDialog* dialog) {
        onGuiThread =
            dialog->thread() == qApp->thread() && QThread::currentThread() == qApp->thread();
        title = dialog->windowTitle();
        auto* edit = dialog->findChild<QLineEdit*>("id1010");
        ASSERT_NE(edit, nullptr);
        echo = edit->echoMode();
        ClickButton(dialog, "id1");
        ASSERT_TRUE(dialog->isVisible()) << "an empty password is not taken";
        QTest::mouseClick(edit, Qt::LeftButton);
        TypeText(edit, "secret1234");
        ClickButton(dialog, "id1");
    });
    std::vector<uint8_t> block;
    // The last argument builds the block away from the GUI thread, so the dialog must be brought
    // to the GUI thread, which onGuiThread checks.
    ASSERT_EQ(BuildBlock(141, block, true), kPluginStatusOk);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(title, "Новый пароль");
    EXPECT_EQ(echo, QLineEdit::Password);
    // The single message is the refusal of the empty password.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Введите пароль!");
    EXPECT_EQ(messages_[0].caption, "") << "refusals of dialog input have an empty caption";
    EXPECT_EQ(messages_[0].buttons, QMessageBox::Ok);
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(block[0], 0xAA);
    // The block takes only the first eight characters of the password, after the leading 0xAA.
    EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 9), "secret12");

    // Accepting the answer to block 141 stores the whole password, all ten characters, in the
    // config value "Password".
    ASSERT_EQ(AcceptAnswer(141, {}, true), kPluginStatusOk);
    std::string password;
    ASSERT_TRUE(Device().GetConfigValue("Password", password));
    EXPECT_EQ(password, "secret1234");
}

TEST_F(ExtendedPageTest, CancellingThePasswordDialogFailsTheBlock) {
    Open("SPI.Irvak.R6");
    // "Отмена" (id2) fails the block without showing any message.
    AnswerModalDialog("CPasswordDlg", [](QDialog* dialog) { ClickButton(dialog, "id2"); });
    std::vector<uint8_t> block;
    EXPECT_NE(BuildBlock(13, block, true), kPluginStatusOk);
    EXPECT_TRUE(messages_.empty());
}

// The cases cover an empty title that shows the default caption, a given title with "OK" that
// takes the typed "12", and "Отмена" that keeps "old".
TEST_F(ExtendedPageTest, TheValueDialogKeepsItsTitleAndValueUnlessTold) {
    Open("SPI.Irvak.L3.02");
    const struct {
        const char* title;
        const char* shownTitle;
        const char* button;
        const char* value;
    } cases[] = {
        {"", "Установить ...", "id1", "12"},
        {"Установить РПУ", "Установить РПУ", "id1", "12"},
        {"Установить Раздел", "Установить Раздел", "id2", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownTitle);
        CValueDlg dialog(&window_, QString::fromUtf8(c.title), "old");
        bool editFocused = false;
        AnswerModalDialog("CValueDlg", [&](QDialog* shown) {
            EXPECT_EQ(shown->windowTitle(), QString::fromUtf8(c.shownTitle));
            auto* edit = shown->findChild<QLineEdit*>("id1011");
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "old");
            editFocused = shown->focusWidget() == edit;
            // Selecting all first means the typed "12" replaces "old" rather than being added to
            // it.
            edit->selectAll();
            TypeText(edit, "12");
            ClickButton(shown, c.button);
        });
        // exec runs the dialog modally; the handler runs inside it before exec returns.
        dialog.exec();
        EXPECT_TRUE(editFocused);
        EXPECT_EQ(dialog.GetValue(), c.value);
    }
}

}  // namespace
