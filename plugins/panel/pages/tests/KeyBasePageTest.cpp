// The key base page of the partitions: keys checked by their CRC, keypad passwords stored as
// family-01 keys, and the base saved to and loaded from a file.
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QPushButton>

#include <array>
#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "FileConditions.h"
#include "MemorySqueeze.h"
#include "PageFixture.h"
#include "TempFolder.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "panel/codecs/KeyBaseFile.h"
#include "panel/codecs/KeyText.h"
#include "panel/pages/KeyFileDialogs.h"

namespace {

using panel::par::KeyFileDialog;

// Column indices of the key list, in the order the page lays them out; row 31's slot column reads
// "32", so slots are shown counting from one.
enum { kSlot, kKey, kOwner };

// A key of a family with its CRC-8, as the page shows it.
std::string MakeKey(uint8_t family, uint8_t serial) {
    // The seven bytes the CRC-8 is computed over: family first, then serial, then fixed filler.
    std::array<uint8_t, 7> bytes = {family, serial, 0x00, 0x00, 0x00, 0x12, 0x00};
    // The shown key is the CRC followed by the seven bytes in reverse order, so the family always
    // lands in the last two of the 16 hex digits. These are the digits the keypad test checks for
    // "01".
    std::array<uint8_t, 8> text = {
        panel::Crc8(bytes), 0x00, 0x12, 0x00, 0x00, 0x00, serial, family};
    std::string key;
    BytesToHex(text.data(), text.size(), key);
    return key;
}

class KeyBasePageTest : public PageFixture {
protected:
    // The chooser records each dialog it is asked for and returns chosenPath_ as it is at the
    // moment of the click. Tests therefore set the path before clicking, and an empty path acts as
    // a cancel.
    void SetUp() override {
        PageFixture::SetUp();
        previousChooser_ = panel::par::SetKeyFileChooser([this](QWidget*, KeyFileDialog kind) {
            dialogs_.push_back(kind);
            return chosenPath_;
        });
    }
    // The chooser captures this fixture, so the previous one is put back before the fixture goes
    // away. This also undoes the chooser a test installs itself.
    void TearDown() override {
        panel::par::SetKeyFileChooser(previousChooser_);
        PageFixture::TearDown();
    }

    // The key list lives on the second tab: the tab is shown before the list is looked up.
    void OpenKeys(const std::string& typeId) {
        Open(typeId);
        ShowTab(1);
        list_ = Find<CEditableList>("id1008");
    }
    // Slot i is stored as the text "key;owner" in parameter 513 + i.
    std::string Entry(int i) { return Device().GetParameterText(513 + i); }
    // The user picks "Клавиатура" (or another method) on the configuration page.
    void ChooseArmingMethod(int entry) {
        ShowTab(0);
        PickInList(Find<QComboBox>("id1010"), entry);
        ShowTab(1);
    }
    // Buttons are found by object name: "id1009" loads a file and "id1010" saves one, as the table
    // test shows.
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

    CEditableList* list_ = nullptr;
    QString chosenPath_;
    // Every dialog kind the page asked for, in order.
    std::vector<KeyFileDialog> dialogs_;
    // Holds every file the tests write, read or link.
    testsupport::TempFolder folder_;

private:
    panel::par::KeyFileChooser previousChooser_;
};

// Generation two: 32 slots and a key header that also mentions passwords.
TEST_F(KeyBasePageTest, TheTablesOfBothGenerations) {
    OpenKeys("PAR.Irvak.R3.03");
    ASSERT_EQ(list_->GetRowCount(), 32);
    EXPECT_EQ(Table(list_)->horizontalHeaderItem(kKey)->text(), "Номер ключа/пароль");
    EXPECT_EQ(list_->GetColumnWidth(kSlot), 50);
    EXPECT_EQ(list_->GetColumnWidth(kKey), 160);
    EXPECT_EQ(list_->GetColumnWidth(kOwner), 120);
    EXPECT_EQ(list_->GetText(31, kSlot), "32");
    EXPECT_EQ(Find<QPushButton>("id1009")->text(), "Загрузить");
    EXPECT_EQ(Find<QPushButton>("id1010")->text(), "Сохранить");
}

// Generation one has 16 slots and no passwords. Even with method "3" stored, the key is shown as a
// key. Typing "123" is refused with one message and stores nothing.
TEST_F(KeyBasePageTest, GenerationOneHasSixteenKeysAndNoPasswords) {
    OpenKeys("PAR.DRV.05.02");
    ASSERT_EQ(list_->GetRowCount(), 16);
    EXPECT_EQ(Table(list_)->horizontalHeaderItem(kKey)->text(), "Номер ключа");
    EXPECT_EQ(list_->GetColumnWidth(kKey), 140);
    const std::string key = MakeKey(0x01, 0x42);
    Device().SetParameterText(261, "3");
    Device().SetParameterText(513, key + ";Иванов");
    Reattach();
    EXPECT_EQ(list_->GetText(0, kKey).toStdString(), key) << "keys, whatever the method";
    EXPECT_EQ(list_->GetText(0, kOwner), "Иванов");
    TypeInto(list_, 1, kKey, "123");
    EXPECT_EQ(messages_.size(), 1U);
    EXPECT_EQ(Entry(1), "");
}

TEST_F(KeyBasePageTest, KeysAreCheckedByTheirCrc) {
    OpenKeys("PAR.Irvak.R6.03");
    const std::string key = MakeKey(0x01, 0x42);
    TypeInto(list_, 0, kKey, QString::fromStdString(key));
    EXPECT_EQ(Entry(0), key + ";");
    TypeInto(list_, 0, kOwner, "Петров П.П.");
    EXPECT_EQ(Entry(0), key + ";Петров П.П.") << "the key is stored again with the owner";

    // Flipping one digit between '0' and '1' always changes the key, so its CRC no longer matches.
    std::string wrong = key;
    wrong[1] = wrong[1] == '0' ? '1' : '0';
    TypeInto(list_, 0, kKey, QString::fromStdString(wrong));
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].text, "Введен некорректный ключ");
    EXPECT_EQ(messages_[0].caption, "Ошибка");
    // A refused key leaves both the cell and the stored entry at the last accepted value.
    EXPECT_EQ(list_->GetText(0, kKey).toStdString(), key) << "the cell shows the stored key";
    EXPECT_EQ(Entry(0), key + ";Петров П.П.");

    std::string lower = MakeKey(0x81, 0xAB);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    TypeInto(list_, 1, kKey, QString::fromStdString(lower));
    EXPECT_EQ(Entry(1), lower + ";") << "kept in the case typed";
    TypeInto(list_, 1, kKey, "");
    EXPECT_EQ(Entry(1), ";") << "an emptied key clears the slot";
    // Four accepted edits each report code 129 for the object: key, owner, lower-case key and
    // cleared key. The refused key reported nothing.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(4, {kObjectId, 129})));
}

// A family-01 key shows as the password it encodes once the keypad is chosen. Choosing the keypad
// stores "3" in parameter 261.
TEST_F(KeyBasePageTest, TheKeypadTurnsTheKeysIntoPasswordsAtOnce) {
    OpenKeys("PAR.Irvak.W6.01");
    const std::string family01 = panel::EncodePasswordAsKey("1234");
    const std::string other = MakeKey(0x81, 0x42);
    Device().SetParameterText(513, family01 + ";Охрана");
    Device().SetParameterText(514, other + ";");
    Reattach();
    EXPECT_EQ(list_->GetText(0, kKey).toStdString(), family01);
    ChooseArmingMethod(2);
    EXPECT_EQ(Device().GetParameterText(261), "3");
    EXPECT_EQ(list_->GetText(0, kKey), "1234");
    EXPECT_EQ(list_->GetText(0, kOwner), "Охрана");
    // In keypad mode a key of another family is also shown as digits, not as hex.
    EXPECT_EQ(list_->GetText(1, kKey), "1200000042") << "another family shows its digits too";

    TypeInto(list_, 1, kOwner, "Склад");
    // Editing the owner re-stores the row, so the shown digits become a family-01 key.
    EXPECT_EQ(Entry(1), panel::EncodePasswordAsKey("1200000042") + ";Склад")
        << "an owner edit writes the shown password as a family-01 key";

    ChooseArmingMethod(0);
    EXPECT_EQ(list_->GetText(0, kKey).toStdString(), family01) << "and back to keys";
}

TEST_F(KeyBasePageTest, PasswordsOfOneToTwelveCharactersWithoutALeadingZero) {
    OpenKeys("PAR.Irvak.R6.03");
    ChooseArmingMethod(2);
    // The last accepted password, "ABC", stays in slot 2 and is what every refused one below falls
    // back to.
    const char* accepted[] = {"1", "123", "999999999999", "ABC"};
    for (const char* password : accepted) {
        TypeInto(list_, 2, kKey, password);
        const std::string stored = Entry(2);
        EXPECT_EQ(stored, panel::EncodePasswordAsKey(password) + ";") << password;
        // The stored key is the 16 hex digits before the separator. It passes the CRC check, and
        // its last two digits give family 01.
        EXPECT_TRUE(panel::CheckKeyText(stored.substr(0, 16))) << password;
        EXPECT_EQ(stored.substr(14, 2), "01");
        EXPECT_EQ(list_->GetText(2, kKey), password);
    }
    EXPECT_TRUE(messages_.empty());

    const char* refused[] = {"0123", "1234567890123", "12a", "12 3"};
    for (const char* password : refused) {
        messages_.clear();
        TypeInto(list_, 2, kKey, password);
        ASSERT_EQ(messages_.size(), 1U) << password;
        EXPECT_EQ(messages_[0].text, "Введен некорректный пароль");
        EXPECT_EQ(messages_[0].caption, "Ошибка");
        EXPECT_EQ(list_->GetText(2, kKey), "ABC") << "the stored password comes back";
        EXPECT_EQ(Entry(2), panel::EncodePasswordAsKey("ABC") + ";");
    }

    // The owner is set first so that clearing the password shows the key part alone is emptied.
    TypeInto(list_, 2, kOwner, "Сидоров");
    TypeInto(list_, 2, kKey, "");
    EXPECT_EQ(Entry(2), ";Сидоров") << "an empty password clears the slot";
}

// Slots 0, 1 and 7 are filled. Slot 1's owner contains a ';', which must come back as part of the
// owner.
TEST_F(KeyBasePageTest, AnExportReadsBackByteForByte) {
    OpenKeys("PAR.Irvak.R6.03");
    Device().SetParameterText(513, MakeKey(0x01, 0x11) + ";Иванов И.И.");
    Device().SetParameterText(514, ";Пётр; склад №2");
    Device().SetParameterText(520, MakeKey(0x81, 0x22) + ";");
    Reattach();
    chosenPath_ = QString::fromStdString(folder_.File("keys.txt"));
    Click("id1010");
    ASSERT_EQ(dialogs_, std::vector<KeyFileDialog>{KeyFileDialog::Save});
    const std::string file = folder_.Read("keys.txt");
    std::string expected =
        Utf8ToCp1251(MakeKey(0x01, 0x11) + ";Иванов И.И.\r\n;Пётр; склад №2\r\n");
    // The file holds one CRLF-ended line per slot, all 32 of them, with empty slots as empty
    // lines.
    for (int i = 2; i < 32; ++i) {
        expected += i == 7 ? MakeKey(0x81, 0x22) + ";\r\n" : "\r\n";
    }
    EXPECT_EQ(file, expected);
    struct stat info {};
    ASSERT_EQ(::stat(folder_.File("keys.txt").c_str(), &info), 0);
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "the file holds keys";

    std::vector<std::string> before;
    // Parameter 513 + 32 is cleared too; it must still be empty after the import. That shows the
    // import writes only the table's 32 slots.
    for (int i = 0; i < 33; ++i) {
        before.push_back(Entry(i));
        Device().SetParameterText(513 + i, "");
    }
    Reattach();
    Click("id1009");
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(Entry(i), i < 32 ? before[static_cast<size_t>(i)] : "") << i;
    }
    EXPECT_EQ(list_->GetText(0, kOwner), "Иванов И.И.") << "the page shows what was loaded";
    // The import reports one edit per slot it loaded, 32 in all.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(32, {kObjectId, 129})));
    EXPECT_TRUE(messages_.empty());
}

// An owner in any script comes back from an export and an import exactly as typed: a base that
// windows-1251 can hold is written in it, byte for byte as before; one with a character it lacks
// is written in UTF-8, which the import tells apart.
TEST_F(KeyBasePageTest, AnOwnerInAnyScriptComesBackFromAnExportExactly) {
    OpenKeys("PAR.Irvak.R6.03");
    const struct {
        const char* what;
        std::string owner;
        bool cp1251;  // the file is written in windows-1251, else in UTF-8
    } cases[] = {
        {"Latin", "Ivanov Z", true},           {"Russian", "Иванов И.И. «Север» №2", true},
        {"Kazakh", "Әлия Нұрлан", false},      {"Chinese", "中文 Z", false},
        {"emoji", "Охрана 🙂", false},
    };
    // Each case rebuilds all 32 slots, so nothing from the previous case leaks in. It then
    // exports, clears the two filled slots and imports.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> entries = {MakeKey(0x01, 0x11) + ";" + c.owner,
                                                  ";Пётр; склад №2"};
        for (int i = 0; i < 32; ++i) {
            Device().SetParameterText(513 + i, i < 2 ? entries[static_cast<size_t>(i)] : "");
        }
        Reattach();
        chosenPath_ = QString::fromStdString(folder_.File("keys.txt"));
        Click("id1010");
        std::string expected = entries[0] + "\r\n" + entries[1] + "\r\n";
        // The expected bytes are converted only when the owner fits windows-1251; the other cases
        // expect the UTF-8 text unchanged.
        if (c.cp1251) {
            expected = Utf8ToCp1251(expected);
        }
        for (int i = 2; i < 32; ++i) {
            expected += "\r\n";
        }
        EXPECT_EQ(folder_.Read("keys.txt"), expected);

        for (int i = 0; i < 2; ++i) {
            Device().SetParameterText(513 + i, "");
        }
        Reattach();
        Click("id1009");
        EXPECT_EQ(Entry(0), entries[0]);
        EXPECT_EQ(Entry(1), entries[1]);
        EXPECT_EQ(list_->GetText(0, kOwner), QString::fromStdString(c.owner));
        EXPECT_TRUE(messages_.empty());
    }
}

// Owners whose windows-1251 bytes happen to form valid UTF-8 ("ВІ" is C2 B2, "²" in UTF-8)
// come back from an export and an import as typed: beside Latin owners the file is written in
// UTF-8; beside a plain Russian owner it stays windows-1251 byte for byte, which no import takes
// for UTF-8.
TEST_F(KeyBasePageTest, AnExportWhoseWindows1251BytesWouldReadAsUtf8ComesBackExactly) {
    OpenKeys("PAR.Irvak.R6.03");
    const std::string key = MakeKey(0x01, 0x11);
    const struct {
        const char* what;
        std::vector<std::string> entries;
        // These bytes are compared raw, so the check covers which encoding the export picked and
        // not just what an import reads back.
        std::string bytes;  // of the first lines, written by hand; the others are empty
    } cases[] = {
        {"ВІ beside Latin owners",
         {key + ";ВІ", ";Ivanov", ";Petrov P."},
         key + ";\xD0\x92\xD0\x86\r\n;Ivanov\r\n;Petrov P.\r\n"},
        {"ЛЁ and ПЁ",
         {";ЛЁ", key + ";ПЁ"},
         ";\xD0\x9B\xD0\x81\r\n" + key + ";\xD0\x9F\xD0\x81\r\n"},
        {"ВІ beside a plain Russian owner",
         {key + ";ВІ", ";Иванов"},
         key + ";\xC2\xB2\r\n;\xC8\xE2\xE0\xED\xEE\xE2\r\n"},
    };
    chosenPath_ = QString::fromStdString(folder_.File("keys.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All 32 slots are set, so slots left over from the previous case are emptied.
        for (size_t i = 0; i < 32; ++i) {
            Device().SetParameterText(513 + static_cast<int>(i),
                                      i < c.entries.size() ? c.entries[i] : "");
        }
        Reattach();
        Click("id1010");
        std::string expected = c.bytes;
        for (size_t i = c.entries.size(); i < 32; ++i) {
            expected += "\r\n";
        }
        EXPECT_EQ(folder_.Read("keys.txt"), expected);

        for (size_t i = 0; i < c.entries.size(); ++i) {
            Device().SetParameterText(513 + static_cast<int>(i), "");
        }
        Reattach();
        Click("id1009");
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(Entry(static_cast<int>(i)), c.entries[i]) << i;
        }
        // The owner shown is the part after the first ';' of the entry, which is how SplitKeyEntry
        // splits it.
        EXPECT_EQ(list_->GetText(0, kOwner).toStdString(),
                  panel::SplitKeyEntry(c.entries[0]).owner);
        EXPECT_TRUE(messages_.empty());
    }
}

TEST_F(KeyBasePageTest, ImportsTakeTheFirstSlotsLinesAndLeaveTheRest) {
    // "PAR.Irvak.R6" is a 16-slot generation-one table.
    OpenKeys("PAR.Irvak.R6");
    Device().SetParameterText(516, ";stays");
    // Three lines fill slots 0 to 2. Slot 3, set beforehand, must keep its value.
    std::string three = ";a\r\n;b\r\n" + MakeKey(0x01, 0x33) + ";c\r\n";
    chosenPath_ = QString::fromStdString(folder_.Write("three.txt", three));
    Click("id1009");
    EXPECT_EQ(Entry(0), ";a");
    EXPECT_EQ(Entry(2), MakeKey(0x01, 0x33) + ";c");
    EXPECT_EQ(Entry(3), ";stays");

    std::string forty;
    // Forty lines against 16 slots: only the first 16 are taken.
    for (int i = 0; i < 40; ++i) {
        forty += ";line " + std::to_string(i) + "\r\n";
    }
    chosenPath_ = QString::fromStdString(folder_.Write("forty.txt", forty));
    Click("id1009");
    EXPECT_EQ(Entry(15), ";line 15");
    // Parameter 529 would be a 17th slot, which generation one lacks, so the extra lines are
    // written nowhere.
    EXPECT_EQ(Device().GetParameterText(529), "") << "no such parameter on generation 1";
}

TEST_F(KeyBasePageTest, LinesWithoutAValidKeyAreLoadedAsTheyStandAndNamed) {
    OpenKeys("PAR.Irvak.R6.03");
    Device().SetParameterText(517, ";kept");
    Reattach();
    const std::string good = MakeKey(0x01, 0x44);
    // The same digit flip as above, so this key fails only its CRC.
    std::string wrongCrc = good;
    wrongCrc[1] = wrongCrc[1] == '0' ? '1' : '0';
    // Lines two to four fail in three ways: a key too short, a wrong CRC, and a line with no ';'
    // at all.
    const std::string file = good + ";ok\r\n0123;owner\r\n" + wrongCrc + ";Петров\r\nno key\r\n";
    chosenPath_ = QString::fromStdString(folder_.Write("bad.txt", Utf8ToCp1251(file)));
    Click("id1009");
    EXPECT_EQ(Entry(0), good + ";ok");
    EXPECT_EQ(Entry(1), "0123;owner");
    EXPECT_EQ(Entry(2), wrongCrc + ";Петров");
    EXPECT_EQ(Entry(3), "no key");
    EXPECT_EQ(Entry(4), ";kept") << "entries beyond the last line keep their values";
    EXPECT_EQ(list_->GetText(1, kKey), "0123") << "the page shows what was loaded";
    EXPECT_EQ(list_->GetText(2, kOwner), "Петров");
    ASSERT_EQ(messages_.size(), 1U);
    // File lines are counted from one. The message lists every line that was loaded without a
    // valid key.
    EXPECT_EQ(messages_[0].text,
              "Строки файла " + chosenPath_ +
                  ", не содержащие корректного ключа, загружены как есть: 2, 3, 4.");
    // This is a notice, not an error: the caption is empty, unlike the "Ошибка" of refused files.
    EXPECT_EQ(messages_[0].caption, "");
    // One edit per file line, including the lines that were loaded as they stand.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(4, {kObjectId, 129})));
}

// A file too large, missing, a folder, a named pipe or one that is not text: nothing is imported
// and the user reads why, in Russian whatever the locale; the pipe is refused without waiting
// for a writer.
TEST_F(KeyBasePageTest, AFileThatCannotBeReadChangesNothingAndSaysWhy) {
    // With the C locale the system's own error texts would be in English. The messages must still
    // read in Russian.
    std::setlocale(LC_ALL, "C");
    OpenKeys("PAR.Irvak.R6.03");
    Device().SetParameterText(513, ";kept");
    Reattach();
    // 70000 bytes is above the 64536-byte limit the message names.
    const std::string big(70000, ';');
    testsupport::NamedPipe pipe(folder_.File("pipe.txt"));
    struct Case {
        std::string path;
        QString says;
    } cases[] = {
        {folder_.Write("big.txt", big), "больше 64536 байт"},
        {folder_.File("missing.txt"), "Не удалось открыть файл " +
                                          QString::fromStdString(folder_.File("missing.txt")) +
                                          ": нет такого файла или папки."},
        {folder_.Path(),
         "Не удалось открыть файл " + QString::fromStdString(folder_.Path()) + ": это папка."},
        {pipe.Path(), "Не удалось открыть файл " + QString::fromStdString(pipe.Path()) +
                          ": это не обычный файл."},
        {folder_.Write("utf16.txt", std::string("\xFF\xFE;\0a\0\r\0\n\0", 10)),
         "Не удалось прочитать файл " + QString::fromStdString(folder_.File("utf16.txt")) +
             ": файл в кодировке UTF-16, она не поддерживается."},
        {folder_.Write("zero.txt", ";a\r\n" + std::string(1, '\0') + ";b\r\n"),
         "Не удалось прочитать файл " + QString::fromStdString(folder_.File("zero.txt")) +
             ": в тексте нулевой байт (строка 2, позиция 1)."},
    };
    // Every refusal gives exactly one error naming the chosen path. The slots stay exactly as they
    // were: slot 0 kept, slot 1 empty.
    for (const Case& c : cases) {
        messages_.clear();
        chosenPath_ = QString::fromStdString(c.path);
        Click("id1009");
        ASSERT_EQ(messages_.size(), 1U) << c.path;
        EXPECT_TRUE(messages_[0].text.contains(c.says)) << messages_[0].text.toStdString();
        EXPECT_TRUE(messages_[0].text.contains(chosenPath_));
        EXPECT_EQ(messages_[0].caption, "Ошибка");
        EXPECT_EQ(Entry(0), ";kept");
        EXPECT_EQ(Entry(1), "");
    }
    EXPECT_TRUE(Edits().empty());
    // The pipe must be refused from its type alone; opening it for reading would block until a
    // writer came.
    EXPECT_FALSE(pipe.WasWaitedOn());

    // An empty path from the chooser stands for a cancelled dialog. Neither import nor export then
    // says anything.
    chosenPath_.clear();  // the user cancels
    messages_.clear();
    Click("id1009");
    Click("id1010");
    EXPECT_TRUE(messages_.empty());
}

// A key file behind a link is written and read where the link points, and the link stays; a
// device is refused before it is opened, and a huge file unread; neither changes.
TEST_F(KeyBasePageTest, LinksAreFollowedDevicesNeverOpenedAndHugeFilesRefused) {
    std::setlocale(LC_ALL, "C");
    OpenKeys("PAR.Irvak.R6.03");
    Device().SetParameterText(513, ";Иванов");
    Reattach();
    ASSERT_TRUE(MakeFolders(folder_.File("kept")));
    const std::string link = folder_.File("keys.txt");
    // The link target is relative, so it resolves against the link's own folder to
    // folder_/kept/keys.txt.
    ASSERT_TRUE(testsupport::MakeLink("kept/keys.txt", link));
    chosenPath_ = QString::fromStdString(link);
    Click("id1010");
    // Saving must write through the link into its target, not replace the link with a plain file.
    EXPECT_TRUE(testsupport::IsLink(link));
    EXPECT_TRUE(folder_.Read("kept/keys.txt").starts_with(Utf8ToCp1251(";Иванов\r\n")));
    Device().SetParameterText(513, "");
    Reattach();
    Click("id1009");
    EXPECT_EQ(Entry(0), ";Иванов");
    EXPECT_TRUE(messages_.empty());

    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    const std::string huge = folder_.File("huge.txt");
    // 64 GiB, made sparse, so it takes almost no disk. It can only be refused by its size, never
    // by reading it.
    const long long hugeSize = 64LL << 30;
    ASSERT_TRUE(testsupport::MakeSparseFile(huge, static_cast<unsigned long long>(hugeSize)));
    const QString devicePath = QString::fromStdString(device.Path());
    const struct {
        QString path;
        const char* button;
        QString says;
    } cases[] = {
        {devicePath, "id1009", "Не удалось открыть файл " + devicePath + ": это не обычный файл."},
        {devicePath, "id1010",
         "Не удалось сохранить базу ключей в файл " + devicePath + ": это не обычный файл"},
        {QString::fromStdString(huge), "id1009",
         "Файл " + QString::fromStdString(huge) +
             " больше 64536 байт и не может быть базой ключей."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        messages_.clear();
        chosenPath_ = c.path;
        Click(c.button);
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_EQ(messages_[0].text, c.says);
        // No refused device or file may change slot 0.
        EXPECT_EQ(Entry(0), ";Иванов");
    }
    EXPECT_FALSE(device.WasOpened());
    // The huge file must keep its size, so refusing it did not truncate or rewrite it.
    EXPECT_EQ(testsupport::FileSize(huge), hugeSize);
}

TEST_F(KeyBasePageTest, AnOwnerIsAnyTextOfAnyLength) {
    OpenKeys("PAR.Irvak.R6");
    // A 70-character owner with a ';' inside: neither the length nor the separator is refused.
    const QString owner = QString(70, QChar(u'Ж')) + QStringLiteral("; отдел №2");
    TypeInto(list_, 0, kOwner, owner);
    // With no key typed, the entry is an empty key, the separator, then the whole owner.
    EXPECT_EQ(Entry(0), ";" + owner.toStdString());
    EXPECT_EQ(list_->GetText(0, kOwner), owner);
    EXPECT_TRUE(messages_.empty());
}

// An export into a missing folder, a folder or a named pipe is told with its reason in Russian
// whatever the locale; the pipe and the folder stay as they were, nothing waits on the pipe.
TEST_F(KeyBasePageTest, AFailedExportIsReported) {
    std::setlocale(LC_ALL, "C");
    OpenKeys("PAR.Irvak.N3");
    testsupport::NamedPipe pipe(folder_.File("pipe.txt"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder_.File("no/such/folder/keys.txt"),
         "не удалось создать временный файл рядом с ним: нет такого файла или папки"},
        {folder_.Path(), "это папка"},
        {pipe.Path(), "это не обычный файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        messages_.clear();
        chosenPath_ = QString::fromStdString(c.path);
        Click("id1010");
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_EQ(messages_[0].text,
                  QString::fromStdString("Не удалось сохранить базу ключей в файл " + c.path +
                                         ": " + c.reason));
        EXPECT_EQ(messages_[0].caption, "Ошибка");
    }
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(pipe.Exists());
    EXPECT_TRUE(IsDirectory(folder_.Path()));
    // Every failed export left no file, temporary or final, in the folder.
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(folder_.Path(), "*", files, false));
    EXPECT_TRUE(files.empty()) << "nothing was written";
}

// An export that memory runs out for is told as any failed export, with the reason "недостаточно
// памяти", and the file stays as it was with no temporary file beside it.
TEST_F(KeyBasePageTest, AnExportThatMemoryRunsOutForIsToldAndKeepsTheFile) {
    if (!testsupport::kCanSqueezeMemory) {
        GTEST_SKIP() << testsupport::kNoSqueezeReason;
    }
    OpenKeys("PAR.Irvak.R6");
    // 8 KiB per owner, in every slot, so the export needs far more than the memory left to it
    // below.
    const std::string owner(size_t{8} << 10, 'x');
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        Device().SetParameterText(513 + row, ";" + owner);
    }
    Reattach();
    const std::string path = folder_.File("keys.txt");
    // The target already exists. It must still read "kept" after the failed export.
    ASSERT_TRUE(WriteFileAtomically(path, "kept"));
    // The file is chosen last before the export: from there on memory is short.
    std::optional<testsupport::CMemorySqueeze> squeeze;
    // The squeeze starts inside the chooser, after the page has built its state and just before it
    // writes. Only the export runs short of memory.
    panel::par::SetKeyFileChooser([&](QWidget*, KeyFileDialog) {
        squeeze.emplace(size_t{64} << 10);
        return QString::fromStdString(path);
    });
    Click("id1010");
    // Memory is freed before the assertions, which themselves allocate.
    squeeze.reset();
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].text, QString::fromStdString("Не удалось сохранить базу ключей в файл " +
                                                        path + ": недостаточно памяти"));
    EXPECT_EQ(folder_.Read("keys.txt"), "kept");
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(folder_.Path(), "*", files, false));
    // The temporary file written next to the target was removed after the failure.
    EXPECT_EQ(files, std::vector<std::string>{"keys.txt"}) << "no temporary file stays";
}

// An export over a file its user may not write fails with the reason and leaves the file as it
// is; behind a link into a folder its user may not write, the message names the file the link
// leads to. An export by the superuser over another user's file leaves it to that user.
TEST_F(KeyBasePageTest, AnExportKeepsAFileItsUserMayNotWriteAndTheOwnerOfAnother) {
    std::setlocale(LC_ALL, "C");
    OpenKeys("PAR.Irvak.R6.03");
    Device().SetParameterText(513, ";Иванов");
    Reattach();
    ASSERT_TRUE(MakeFolders(folder_.File("locked")));
    const std::string inLocked = folder_.Write("locked/keys.txt", "old");
    ASSERT_TRUE(testsupport::MakeLink(inLocked, folder_.File("to-locked.txt")));
    // With the folder read-only, no temporary file can be created next to the file in it.
    ASSERT_EQ(::chmod(folder_.File("locked").c_str(), 0555), 0);
    const struct {
        std::string path;    // chosen in the dialog
        std::string file;    // written, or kept
        mode_t mode;         // of the file beforehand
        bool ordinaryUser;   // else the superuser, over a file of another user
        std::string reason;  // empty: the export is written
    } cases[] = {
        {folder_.File("read-only.txt"), folder_.File("read-only.txt"), 0444, true,
         "нет прав доступа"},
        {folder_.File("no-right.txt"), folder_.File("no-right.txt"), 0, true, "нет прав доступа"},
        {folder_.File("to-locked.txt"), inLocked, 0644, true,
         "это ссылка на \"" + inLocked +
             "\"; не удалось создать временный файл рядом с ним: нет прав доступа"},
        {folder_.File("other.txt"), folder_.File("other.txt"), 0640, false, ""},
    };
    // A user and group other than the test's own, used only in the superuser row.
    constexpr uid_t kOtherUser = 65534;
    constexpr gid_t kOtherGroup = 65534;
    const bool superuser = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The superuser row needs chown, so without root it is skipped here and reported once at
        // the end.
        if (!c.ordinaryUser && !superuser) {
            continue;  // said below
        }
        // The locked file was written before its folder was locked; every other file is rewritten
        // as "old" with its mode for each row.
        if (c.file != inLocked) {
            // Write takes a path relative to the folder, so the folder prefix and its slash are
            // cut off.
            folder_.Write(c.file.substr(folder_.Path().size() + 1), "old");
            if (!c.ordinaryUser) {
                ASSERT_EQ(::chown(c.file.c_str(), kOtherUser, kOtherGroup), 0);
            }
            ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(c.file.c_str(), &before), 0);
        // Held only for the ordinary-user rows, and only around the export.
        std::optional<testsupport::ScopedFilePermissions> permissions;
        if (c.ordinaryUser) {
            permissions.emplace();
            ASSERT_TRUE(permissions->IsActive());
        }
        messages_.clear();
        chosenPath_ = QString::fromStdString(c.path);
        Click("id1010");
        permissions.reset();
        struct stat after {};
        ASSERT_EQ(::stat(c.file.c_str(), &after), 0);
        // Owner, group and mode must be unchanged in every row. In the superuser row this means
        // the rewritten file stays the other user's.
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(c.file, bytes));
        if (c.reason.empty()) {
            EXPECT_TRUE(messages_.empty());
            // A successful export is windows-1251, since the only owner is Russian.
            EXPECT_TRUE(bytes.starts_with(Utf8ToCp1251(";Иванов\r\n")));
            continue;
        }
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_EQ(messages_[0].text.toStdString(),
                  "Не удалось сохранить базу ключей в файл " + c.path + ": " + c.reason);
        // A failed export left the very same file, by inode, with its old contents.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(bytes, "old");
    }
    // The rows an ordinary user can run have all passed by now; the skip only reports the
    // superuser row that did not run.
    if (!superuser) {
        GTEST_SKIP() << "only the superuser can give a file to another user: that row did not run";
    }
}

}  // namespace
