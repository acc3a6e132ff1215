// The zone tables of the radio systems: "Конфигурация Астра" (192 rows of sensor number,
// partition and radio receiver packed into the items of parameter 5889) and "Конфигурация
// Стрелец" (the local and global tables of parameters 5633 and 5634). Every edit stores the
// whole table once; a reload closes an open cell editor and drops its edit.
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "PageTest.h"
#include "base/TextHelpers.h"
#include "transmitter/pages/Frame_Astra.h"
#include "transmitter/pages/Frame_Rirovid.h"
#include "widgets/EditableList.h"

namespace {

// Column indexes of the Astra table; kAddress shows the 1-based row number.
enum Column { kAddress, kSensor, kPartition, kReceiver };

// Packs an Astra item as parameter 5889 holds it: the sensor in the low 16 bits, the partition
// from bit 16 and the receiver from bit 24. Example: AstraItem(255, 1, 1) = 255 + 65536 + 16777216
// = 16843007. The partition and receiver get eight bits each.
int32_t AstraItem(uint32_t sensor, uint32_t partition, uint32_t receiver) {
    return static_cast<int32_t>(sensor | (partition << 16) | (receiver << 24));
}

class ZoneTableTest : public PageTest {
protected:
    // Page throws if tab 3 holds another page type, so a wrong tab fails here and not later.
    void OpenAstra() {
        Open("SPI.Irvak.L3.02");
        ShowTab(3);
        list_ = Page<CFrame_Astra>(3).GetList();
    }
    // The Strelets page sits on a different tab in each model: tab 4 on SPI.Irvak.L3.02 and tab 0
    // on EXT.VR.01.
    void OpenRirovid(std::string_view typeId, int tab) {
        Open(typeId);
        ShowTab(tab);
        local_ = Page<CFrame_Rirovid>(tab).GetLocalList();
        global_ = Page<CFrame_Rirovid>(tab).GetGlobalList();
    }

    // The editable list wraps one QTableWidget; its header gives the titles and its viewport takes
    // the mouse clicks.
    static QTableWidget* Table(CEditableList* list) { return list->findChild<QTableWidget*>(); }
    static QStringList Titles(CEditableList* list) {
        QStringList titles;
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            titles.append(Table(list)->horizontalHeaderItem(column)->text());
        }
        return titles;
    }
    static QStringList Row(CEditableList* list, int row) {
        QStringList cells;
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            cells.append(list->GetText(row, column));
        }
        return cells;
    }
    // Each column is as wide as given, or wider where its title needs it in this font.
    static void ExpectWidthsFitTitles(CEditableList* list, const std::vector<int>& widths) {
        const QFontMetrics metrics(list->font());
        ASSERT_EQ(list->GetColumnCount(), static_cast<int>(widths.size()));
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            const int width = list->GetColumnWidth(column);
            EXPECT_GE(width, widths[column]) << column;
            // A width of 0 marks a hidden column, whose title does not have to fit.
            if (widths[column] != 0) {
                EXPECT_GT(width, metrics.horizontalAdvance(Titles(list)[column])) << column;
            }
        }
    }
    // A pending cell edit shows as a visible QLineEdit child of the list.
    static bool HasOpenEditor(CEditableList* list) {
        for (const QLineEdit* editor : list->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return true;
            }
        }
        return false;
    }
    // Table parameters read back as comma-separated items, one per cell or row.
    std::vector<std::string> Items(int32_t id) const { return SplitText(Parameter(id), ","); }
    // Scrolls to the cell first, because visualRect only gives a point inside the viewport for a
    // row in view, and rows run up to 191.
    void ClickCell(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex index = Table(list_)->model()->index(row, column);
        Table(list_)->scrollTo(index);
        QTest::mouseClick(Table(list_)->viewport(), Qt::LeftButton, modifiers,
                          Table(list_)->visualRect(index).center());
    }
    void RightClickCell(int row, int column) {
        const QModelIndex index = Table(list_)->model()->index(row, column);
        const QPoint point = Table(list_)->visualRect(index).center();
        QTest::mouseClick(Table(list_)->viewport(), Qt::RightButton, {}, point);
    }

    // The list that ClickCell and RightClickCell act on, set by OpenAstra.
    CEditableList* list_ = nullptr;
    CEditableList* local_ = nullptr;
    CEditableList* global_ = nullptr;
};

TEST_F(ZoneTableTest, AFreshTransmitterShowsTheAstraDefaultsAndEmptyStreletsTables) {
    OpenAstra();
    EXPECT_EQ(list_->objectName(), "id1013");
    EXPECT_EQ(Titles(list_), (QStringList{"Физ. адрес", "Номер датчика", "Раздел", "РПУ"}));
    EXPECT_EQ(list_->GetColumnWidth(kAddress), 0) << "hidden until the user widens it";
    ExpectWidthsFitTitles(list_, {0, 100, 60, 60});
    ASSERT_EQ(list_->GetRowCount(), 192);
    // The default rows are address k+1, sensor k+5, partition 1 and receiver 1; for example, row 0
    // is 1, 5, 1, 1.
    for (int row = 0; row < 192; ++row) {
        ASSERT_EQ(Row(list_, row),
                  (QStringList{QString::number(row + 1), QString::number(row + 5), "1", "1"}))
            << row;
    }

    // Tab 4 of the same model is the Strelets page. Both of its lists use width 100 for the label
    // column and 30 for each of the 16 partitions.
    ShowTab(4);
    local_ = Page<CFrame_Rirovid>(4).GetLocalList();
    global_ = Page<CFrame_Rirovid>(4).GetGlobalList();
    EXPECT_EQ(local_->objectName(), "id1013");
    EXPECT_EQ(global_->objectName(), "id1014");
    QStringList localTitles{"РРОП \\ Раздел"}, globalTitles{"Раздел Стрелец"};
    for (int partition = 1; partition <= 16; ++partition) {
        localTitles.append(QString::number(partition));
        globalTitles.append(QString::number(partition));
    }
    EXPECT_EQ(Titles(local_), localTitles);
    EXPECT_EQ(Titles(global_), globalTitles);
    const std::vector<int> widths = {100, 30, 30, 30, 30, 30, 30, 30, 30,
                                     30,  30, 30, 30, 30, 30, 30, 30};
    ExpectWidthsFitTitles(local_, widths);
    ExpectWidthsFitTitles(global_, widths);
    ASSERT_EQ(local_->GetRowCount(), 16);
    ASSERT_EQ(global_->GetRowCount(), 1);
    EXPECT_EQ(global_->GetText(0, 0), "Раздел Ирвак");
    for (int row = 0; row < 16; ++row) {
        // The local rows are labelled РР0 to РР15, and each partition cell starts empty.
        EXPECT_EQ(local_->GetText(row, 0), QStringLiteral("РР%1").arg(row));
        for (int column = 1; column <= 16; ++column) {
            EXPECT_EQ(local_->GetText(row, column), "");
        }
    }
    // Opening the plug-in and switching tabs reported no edit.
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(ZoneTableTest, AstraCellsAboveTheirFieldStore255AndShowIt) {
    OpenAstra();
    // Each case edits its own row, so the other fields keep their defaults: row 2 keeps sensor 7
    // and row 4 keeps sensor 9. Values above 255 show and store 255, and 0 is kept as it is.
    const struct {
        int row;
        int column;
        const char* typed;
        const char* shown;
        int32_t item;
    } cases[] = {
        {0, kSensor, "300", "255", AstraItem(255, 1, 1)},
        {1, kSensor, "17", "17", AstraItem(17, 1, 1)},
        {2, kPartition, "300", "255", AstraItem(7, 255, 1)},
        {3, kReceiver, "256", "255", AstraItem(8, 1, 255)},
        {4, kPartition, "0", "0", AstraItem(9, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in row " + std::to_string(c.row));
        // Forgetting first lets each case expect exactly one code-157 report.
        ForgetCallbacks();
        TypeIntoCell(list_, c.row, c.column, c.typed);
        EXPECT_EQ(list_->GetText(c.row, c.column), c.shown);
        const std::vector<std::string> items = Items(5889);
        ASSERT_EQ(items.size(), 192u);
        EXPECT_EQ(items[c.row], std::to_string(c.item));
        EXPECT_EQ(WriteCodes(), std::vector<int32_t>{157}) << "the table is stored once";
    }
    // The block carries the low byte of the sensor and four bits of partition and receiver.
    Device().SetParameterInt(5377, 10);
    std::vector<uint8_t> block;
    ASSERT_EQ(BuildBlock(157, block), kPluginStatusOk);
    // Each row takes two bytes, starting at byte 26. Row 0 (255, 1, 1) gives 0xFF and 0x11. Row 2
    // (7, 255, 1) gives 7 and 0x1F, so the partition 255 keeps its low four bits and the receiver
    // fills the high four.
    EXPECT_EQ(block[26], 0xFF);
    EXPECT_EQ(block[27], 0x11);
    EXPECT_EQ(block[30], 7);
    EXPECT_EQ(block[31], 0x1F);
}

TEST_F(ZoneTableTest, ClearedAndEmptyAstraRows) {
    OpenAstra();
    TypeIntoCell(list_, 0, kSensor, "");
    EXPECT_EQ(Items(5889)[0], "0") << "a cleared sensor number stores 0";
    TypeIntoCell(list_, 1, kSensor, "-1");
    EXPECT_EQ(Items(5889)[1], "-1");
    // Attach reloads from the parameter. Item 0 unpacks to sensor, partition and receiver 0, so
    // clearing the sensor also zeroed that row's partition and receiver.
    ASSERT_EQ(Attach(), kPluginStatusOk);
    EXPECT_EQ(Row(list_, 0), (QStringList{"1", "0", "0", "0"}));
    EXPECT_EQ(Row(list_, 1), (QStringList{"2", "", "", ""})) << "-1 loads as an empty row";

    // Bit 15 set (65535 among them) is an empty row; items past the list's end too.
    Device().SetParameterText(5889, "65535,32767,-32768,16908293");
    ASSERT_EQ(Attach(), kPluginStatusOk);
    EXPECT_EQ(Row(list_, 0), (QStringList{"1", "", "", ""}));
    // 32767 has bit 15 clear, so it loads as sensor 32767 with partition and receiver 0. 16908293
    // = 16777216 + 131072 + 5 unpacks to sensor 5, partition 2 and receiver 1.
    EXPECT_EQ(Row(list_, 1), (QStringList{"2", "32767", "0", "0"}));
    EXPECT_EQ(Row(list_, 2), (QStringList{"3", "", "", ""}));
    EXPECT_EQ(Row(list_, 3), (QStringList{"4", "5", "2", "1"}));
    // Only four items were given, so rows 4 to 191 load empty.
    EXPECT_EQ(Row(list_, 4), (QStringList{"5", "", "", ""}));
    EXPECT_EQ(Row(list_, 191), (QStringList{"192", "", "", ""}));
}

TEST_F(ZoneTableTest, TheRowMenuSetsThePartitionOfTheSelectedRowsAndStoresOnce) {
    OpenAstra();
    // A click followed by a shift-click selects rows 2 to 4.
    ClickCell(2, kSensor);
    ClickCell(4, kSensor, Qt::ShiftModifier);
    ASSERT_EQ(list_->GetSelectedRows(), (QList<int>{2, 3, 4}));
    QStringList menu;
    // ChooseMenuAction and AnswerModalDialog only arm watchers. The right-click below opens the
    // menu, and the dialog of the chosen action is answered while its exec runs.
    ChooseMenuAction("cmd1", &menu);
    AnswerModalDialog("CValueDlg", [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Установить Раздел");
        auto* edit = dialog->findChild<QLineEdit*>("id1011");
        ASSERT_NE(edit, nullptr);
        TypeText(edit, "7");
        ClickButton(dialog, "id1");
    });
    RightClickCell(3, kSensor);
    // cmd1 is the partition action, as the dialog title shows, although the menu lists the
    // receiver action first.
    EXPECT_EQ(menu, (QStringList{"Установить РПУ", "Установить Раздел"}));
    // The items keep their default sensors row+5; for example, row 3 becomes AstraItem(8, 7, 1),
    // and rows 0, 1 and 5 keep partition 1.
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(list_->GetText(row, kPartition), row >= 2 && row <= 4 ? "7" : "1") << row;
        EXPECT_EQ(Items(5889)[row],
                  std::to_string(AstraItem(row + 5, row >= 2 && row <= 4 ? 7 : 1, 1)));
    }
    // One menu command changed three rows but gave a single code-157 report.
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{157});

    // The receiver, with a value above its field; then a cancelled dialog changes nothing.
    ChooseMenuAction("cmd2");
    AnswerModalDialog("CValueDlg", [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Установить РПУ");
        TypeText(dialog->findChild<QLineEdit*>("id1011"), "300");
        ClickButton(dialog, "id1");
    });
    RightClickCell(3, kSensor);
    // As with typed cells, 300 is stored as 255, and row 3 keeps partition 7 from the first
    // command.
    EXPECT_EQ(list_->GetText(3, kReceiver), "255");
    EXPECT_EQ(Items(5889)[3], std::to_string(AstraItem(8, 7, 255)));
    // Forgetting before the cancel leaves only the callbacks of the cancelled command to check.
    ForgetCallbacks();
    ChooseMenuAction("cmd1");
    AnswerModalDialog("CValueDlg", [](QDialog* dialog) { ClickButton(dialog, "id2"); });
    RightClickCell(3, kSensor);
    EXPECT_EQ(list_->GetText(3, kPartition), "7");
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(ZoneTableTest, ShiftF10OpensTheRowMenuOfTheRowsSelectedByKeys) {
    OpenAstra();
    ClickCell(2, kSensor);
    // Each Shift+Down extends the keyboard selection by one row, from row 2 to row 4.
    Press(Table(list_), Qt::Key_Down, Qt::ShiftModifier);
    Press(Table(list_), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(list_->GetSelectedRows(), (QList<int>{2, 3, 4}));
    // Shift+F10 below opens the same menu for the keyboard selection, and the armed watchers
    // answer it.
    ChooseMenuAction("cmd1");
    AnswerModalDialog("CValueDlg", [](QDialog* dialog) {
        TypeText(dialog->findChild<QLineEdit*>("id1011"), "9");
        ClickButton(dialog, "id1");
    });
    Press(Table(list_), Qt::Key_F10, Qt::ShiftModifier);
    // Starting at row 1 also checks the rows just outside the selection.
    for (int row = 1; row < 6; ++row) {
        EXPECT_EQ(list_->GetText(row, kPartition), row >= 2 && row <= 4 ? "9" : "1") << row;
    }
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{157});
}

TEST_F(ZoneTableTest, EditingOneStreletsCellStoresTheWholeTable) {
    OpenRirovid("SPI.Irvak.L3.02", 4);
    // Local cell (row, column) is item row*16 + column-1 of parameter 5633, so (0, 3) is item 2
    // and (15, 16) is item 255. Untouched cells store -1.
    TypeIntoCell(local_, 0, 3, "5");
    std::vector<std::string> local = Items(5633);
    ASSERT_EQ(local.size(), 256u);
    for (size_t k = 0; k < local.size(); ++k) {
        EXPECT_EQ(local[k], k == 2 ? "5" : "-1") << k;
    }
    TypeIntoCell(local_, 15, 16, "300");
    EXPECT_EQ(local_->GetText(15, 16), "255");
    EXPECT_EQ(Items(5633)[255], "255");
    // The global table is one row of 16 items in parameter 5634; column 16 is item 15.
    TypeIntoCell(global_, 0, 16, "12");
    const std::vector<std::string> global = Items(5634);
    ASSERT_EQ(global.size(), 16u);
    EXPECT_EQ(global[15], "12");
    EXPECT_EQ(global[0], "-1");
    // Each edit, local or global, gave one report.
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{157, 157, 157}));
    // A cleared cell is -1 again.
    TypeIntoCell(local_, 0, 3, "");
    EXPECT_EQ(Items(5633)[2], "-1");

    // A short parameter fills row 0 from its start; -1 and the items past its end load as empty
    // cells.
    Device().SetParameterText(5633, "5,-1,7");
    ASSERT_EQ(Attach(), kPluginStatusOk);
    EXPECT_EQ(local_->GetText(0, 1), "5");
    EXPECT_EQ(local_->GetText(0, 2), "");
    EXPECT_EQ(local_->GetText(0, 3), "7");
    EXPECT_EQ(local_->GetText(1, 1), "");
}

TEST_F(ZoneTableTest, TheStreletsModuleShowsTheSamePageWithItsOwnControls) {
    // On EXT.VR.01 the Strelets page is the only tab, with its own control numbers.
    OpenRirovid("EXT.VR.01", 0);
    EXPECT_EQ(Tabs()->count(), 1);
    EXPECT_EQ(Tabs()->tabText(0), "Конфигурация Стрелец");
    EXPECT_EQ(local_->objectName(), "id1011");
    EXPECT_EQ(global_->objectName(), "id1015");
    TypeIntoCell(local_, 0, 1, "5");
    TypeIntoCell(local_, 0, 3, "7");
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{157, 157}));
    std::vector<uint8_t> block;
    ASSERT_EQ(BuildBlock(157, block), kPluginStatusOk);
    ASSERT_EQ(block.size(), 1024u);
    // Only the six bytes from offset 24 are compared; the 5 and 7 typed into row 0 land there.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 24, block.begin() + 30),
              (std::vector<uint8_t>{0x80, 5, 0, 0, 0x80, 7}));
}

TEST_F(ZoneTableTest, AReloadWhileACellIsEditedDropsTheEditAndWritesNothing) {
    OpenAstra();
    // Key_unknown leaves the editor open with 42 typed but not committed.
    TypeIntoCell(list_, 0, kSensor, "42", Qt::Key_unknown);
    ASSERT_TRUE(HasOpenEditor(list_));
    // The interface block as the device answers it, with the Astra table, on a job's worker.
    std::vector<uint8_t> answer(1024, 0);
    // Only the bytes the check needs are set. Byte 26 gives sensor 9 for row 0, and 0x23 gives
    // partition 3 in the low four bits and receiver 2 in the high four.
    answer[0] = 0xAA;
    answer[1] = 10;
    answer[26] = 9;
    answer[27] = 0x23;
    // The answer is sent from a worker while the GUI thread runs events. The reload closes the
    // editor, drops the 42 and reports nothing.
    ASSERT_EQ(AcceptAnswer(158, answer, true), kPluginStatusOk);
    EXPECT_FALSE(HasOpenEditor(list_));
    EXPECT_EQ(Row(list_, 0), (QStringList{"1", "9", "3", "2"}));
    EXPECT_EQ(Items(5889)[0], std::to_string(AstraItem(9, 3, 2)));
    EXPECT_TRUE(WriteCodes().empty());

    // The same holds for the Strelets global list after a plain Attach: the typed 8 is gone, and
    // parameter 5634, never written, reads empty.
    OpenRirovid("EXT.VR.01", 0);
    TypeIntoCell(global_, 0, 2, "8", Qt::Key_unknown);
    ASSERT_TRUE(HasOpenEditor(global_));
    ASSERT_EQ(Attach(), kPluginStatusOk);
    EXPECT_FALSE(HasOpenEditor(global_));
    EXPECT_EQ(global_->GetText(0, 2), "");
    EXPECT_EQ(Parameter(5634), "");
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(ZoneTableTest, EscapeDropsTheEditAndStoresNothing) {
    OpenAstra();
    // Escape closes the editor without storing anything; row 5 keeps sensor 10 and partition 1.
    TypeIntoCell(list_, 5, kPartition, "9", Qt::Key_Escape);
    EXPECT_EQ(list_->GetText(5, kPartition), "1");
    EXPECT_EQ(Items(5889)[5], std::to_string(AstraItem(10, 1, 1)));
    EXPECT_TRUE(WriteCodes().empty());
}

}  // namespace
