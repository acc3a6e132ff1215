// The page of the control-group bus: the outputs the program reports, named after their devices,
// with their indexes, set and cleared from the row's menu and the index dialog.
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>

#include "PageFixture.h"
#include "WaitLimit.h"
#include "panel/devices/QueryOutput.h"

namespace {

enum { kNumber, kDevice, kOutput, kIndex };

std::vector<uint8_t> Outputs(std::initializer_list<ControlOutputRecord> records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(ControlOutputRecord));
    std::memcpy(bytes.data(), std::data(records), bytes.size());
    return bytes;
}

// An output as the program reports it, with its owner's address and object ID filled in.
ControlOutputRecord Output(int address, int number, int32_t objectId, const char* name) {
    ControlOutputRecord record = MakeOutputRecord(number, name);
    record.ownerAddress = static_cast<uint8_t>(address);
    record.ownerObjectId = objectId;
    return record;
}

std::vector<uint8_t> Named(const char* typeId) {
    DeviceRecord record{};
    std::strncpy(record.typeId, typeId, sizeof record.typeId);
    std::strncpy(record.displayName, "Прибор", sizeof record.displayName - 1);
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Acts on the menu or dialog the page shows, from inside the event loop that shows it. It looks
// for it a bounded number of times and then gives up.
class WhenShown {
public:
    WhenShown(QObject* owner, std::function<QWidget*()> find, std::function<void(QWidget*)> act)
        : timer_(new QTimer(owner)) {
        QObject::connect(timer_, &QTimer::timeout, [this, find, act] {
            if (QWidget* shown = find()) {
                timer_->stop();
                fired_ = true;
                act(shown);
            } else if (++tries_ > testsupport::kWaitLimitMs / 5) {
                timer_->stop();
            }
        });
        timer_->start(5);
    }
    ~WhenShown() { delete timer_; }
    bool Fired() const { return fired_; }

private:
    QTimer* timer_;
    int tries_ = 0;
    bool fired_ = false;
};

QWidget* ShownMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QWidget* ShownIndexDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->objectName() == "CIndexDlg" ? modal : nullptr;
}

class BusPageTest : public PageFixture {
protected:
    // The page with three outputs: (3,1) and (3,2) of object 21, which the program names, and
    // (4,1) of object 22, which it cannot name.
    void OpenBus(const char* indexes) {
        host_.SetAnswer(
            kHostCodeOutputRecords,
            Outputs({Output(3, 1, 21, "Р1"), Output(3, 2, 21, "СО"), Output(4, 1, 22, "Выход 2")}));
        host_.SetAnswerFor(kHostCodeDeviceRecord, 21, Named("EXT.RIROVID"));
        Open("BUS.CONTROL");
        Device().SetParameterText(257, indexes);
        Reattach();
        list_ = Find<CEditableList>("id1011");
    }
    std::string Indexes() { return Device().GetParameterText(257); }

    // Right-clicks a row and picks menu entry `entry` with the keyboard; the texts the menu
    // offered are kept.
    void UseMenu(int row, int entry) {
        menuTexts_.clear();
        WhenShown menu(&window_, ShownMenu, [this, entry](QWidget* shown) {
            for (QAction* action : shown->actions()) {
                menuTexts_.append(action->text());
            }
            for (int i = 0; i <= entry; ++i) {
                QTest::keyClick(shown, Qt::Key_Down);
            }
            QTest::keyClick(shown, Qt::Key_Return);
        });
        RightClick(row);
        EXPECT_TRUE(menu.Fired()) << "no menu";
    }
    void RightClick(int row) {
        QTest::mouseClick(Table(list_)->viewport(), Qt::RightButton, {},
                          CellRect(list_, row, kOutput).center());
    }
    // "Задать индекс" on a row: the dialog's entries and selection are kept; then entry `pick`
    // is chosen and OK pressed, or, for -1, "Отмена".
    void SetIndexDialog(int row, int pick) {
        offered_.clear();
        WhenShown dialog(&window_, ShownIndexDialog, [this, pick](QWidget* shown) {
            auto* combo = shown->findChild<QComboBox*>("id1013");
            auto* button = shown->findChild<QPushButton*>(pick >= 0 ? "id1" : "id2");
            if (combo == nullptr || button == nullptr) {
                ADD_FAILURE() << "the dialog lacks its controls";
                static_cast<QDialog*>(shown)->reject();
                return;
            }
            dialogTitle_ = shown->windowTitle();
            for (int i = 0; i < combo->count(); ++i) {
                offered_.append(combo->itemText(i));
            }
            preselected_ = combo->currentText();
            if (pick >= 0) {
                PickInList(combo, pick);
            }
            QTest::mouseClick(button, Qt::LeftButton);
        });
        UseMenu(row, 0);
        EXPECT_TRUE(dialog.Fired()) << "no index dialog";
    }

    CEditableList* list_ = nullptr;
    QStringList menuTexts_;
    QString dialogTitle_;
    QStringList offered_;
    QString preselected_;
};

TEST_F(BusPageTest, ListsTheReportedOutputsWithTheirIndexes) {
    OpenBus("3,1,7;3,2,0;bad;4,1");
    auto* table = Table(list_);
    const char* titles[] = {"№", "Устройство", "Выход", "Индекс"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(table->horizontalHeaderItem(column)->text(), titles[column]);
    }
    ASSERT_EQ(list_->GetRowCount(), 3);
    const QStringList rows[] = {{"1", "EXT.RIROVID", "Р1", "7"},
                                {"2", "EXT.RIROVID", "СО", "Не задан"},
                                {"3", "Адрес 4", "Выход 2", "Не задан"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(list_->GetText(row, column), rows[row][column]) << row << "," << column;
        }
    }
    EXPECT_EQ(list_->GetRowData(0), 3 * 65536 + 1);
    EXPECT_EQ(list_->GetRowData(2), 4 * 65536 + 1);
    // the outputs are asked for about this object, the names about each owner
    ASSERT_FALSE(host_.CallsOf(kHostCodeOutputRecords).empty());
    int32_t asked = 0;
    std::memcpy(&asked, host_.CallsOf(kHostCodeOutputRecords).back().input.data(), 4);
    EXPECT_EQ(asked, kObjectId);
    EXPECT_TRUE(Edits().empty());
    EXPECT_EQ(Indexes(), "3,1,7;3,2,0;bad;4,1");
}

TEST_F(BusPageTest, WithoutAnAnswerTheListIsEmpty) {
    OpenBus("");
    ASSERT_EQ(list_->GetRowCount(), 3);
    host_.SetAnswer(kHostCodeOutputRecords, {});
    Reattach();
    EXPECT_EQ(list_->GetRowCount(), 0) << "a reload empties the list first";
}

TEST_F(BusPageTest, SettingAndClearingAnIndex) {
    OpenBus("3,1,7;3,2,0");
    SetIndexDialog(2, 5);  // "Не задан", 1, 2, 3, 4, 5
    EXPECT_EQ(menuTexts_, (QStringList{"Задать индекс", "Очистить"}));
    EXPECT_EQ(dialogTitle_, "Индекс выхода управления");
    EXPECT_EQ(preselected_, "Не задан");
    ASSERT_EQ(offered_.size(), 32) << "every index but 7, which (3,1) has";
    EXPECT_EQ(offered_.first(), "Не задан");
    EXPECT_FALSE(offered_.contains("7"));
    EXPECT_EQ(offered_.last(), "32");
    EXPECT_EQ(Indexes(), "3,1,7;3,2,0;4,1,5");
    EXPECT_EQ(list_->GetText(2, kIndex), "5");
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{kObjectId, -1}}));

    UseMenu(2, 1);
    EXPECT_EQ(Indexes(), "3,1,7;3,2,0;4,1,0") << "a cleared output keeps its item";
    EXPECT_EQ(list_->GetText(2, kIndex), "Не задан");
    EXPECT_EQ(Edits().size(), 2u);

    // the bus now answers the program with the one indexed output
    const std::vector<ControlOutputRecord> records = QueryRecords(kPluginQueryRecords, 3);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].groupIndex, 7);
    EXPECT_EQ(records[0].ownerAddress, 3);
    EXPECT_EQ(records[0].outputNumber, 1);
}

TEST_F(BusPageTest, TheDialogPreselectsTheOwnIndex) {
    OpenBus("3,1,7;3,2,0");
    SetIndexDialog(0, 0);  // back to "Не задан"
    EXPECT_EQ(preselected_, "7");
    EXPECT_EQ(Indexes(), "3,1,0;3,2,0");
    EXPECT_EQ(list_->GetText(0, kIndex), "Не задан");
}

TEST_F(BusPageTest, WhenEveryIndexIsTakenOnlyTheOwnOneIsOffered) {
    std::string indexes = "3,1,7";
    for (int index = 1; index <= 32; ++index) {
        if (index != 7) {
            indexes += ";9," + std::to_string(index) + "," + std::to_string(index);
        }
    }
    OpenBus(indexes.c_str());
    SetIndexDialog(0, -1);
    EXPECT_EQ(offered_, (QStringList{"Не задан", "7"}));
    EXPECT_EQ(preselected_, "7");
    EXPECT_EQ(Indexes(), indexes) << "cancelled";
    EXPECT_TRUE(Edits().empty());

    SetIndexDialog(1, -1);
    EXPECT_EQ(offered_, (QStringList{"Не задан"})) << "(3,2) has no index to keep";
}

// A right click beside the rows, or with no object attached, opens no menu.
TEST_F(BusPageTest, NoMenuWithoutARowOrAnObject) {
    OpenBus("");
    Table(list_)->setFixedHeight(400);
    {
        WhenShown menu(&window_, ShownMenu, [](QWidget* shown) { shown->close(); });
        QTest::mouseClick(Table(list_)->viewport(), Qt::RightButton, {}, QPoint(20, 380));
        QApplication::processEvents();
        EXPECT_FALSE(menu.Fired());
    }
    Pages().AttachDevice(nullptr);
    {
        WhenShown menu(&window_, ShownMenu, [](QWidget* shown) { shown->close(); });
        RightClick(0);
        QApplication::processEvents();
        EXPECT_FALSE(menu.Fired());
    }
    EXPECT_EQ(Indexes(), "");
}

}  // namespace
