// The device search: its filter, and its dialog as a user types into it.
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "UiTest.h"
#include "WaitLimit.h"
#include "ui/DeviceSearch.h"
#include "ui/DeviceSearchDlg.h"

namespace {

using uitest::UiTest;

// Each call returns a fresh copy of these five records. Their positions 0 to 4 are the indexes
// that FilterSearchRecords returns and that the dialog's GetChosen reports. Serial 123 appears
// twice, at positions 0 and 2, and position 4 has an empty name.
std::vector<SearchRecord> Records() {
    return {MakeSearchRecord(123, "СКЛАД Север"), MakeSearchRecord(45, "Офис"),
            MakeSearchRecord(123, "Дача"), MakeSearchRecord(7, "Гараж ЁЛКИ"),
            MakeSearchRecord(8, "")};
}

// Each case lists the positions in Records() that survive, in their original order. A zero or
// negative serial with an empty name keeps all five, and a serial must match exactly (99 keeps
// none). A name matches any part of the name regardless of case, including Ё: "а" keeps 0, 2 and
// 3.
TEST(SearchFilter, NameOrSerialNumberRegardlessOfLetterCase) {
    const struct {
        int serial;
        const char* name;
        std::vector<size_t> shown;
    } cases[] = {
        {0, "", {0, 1, 2, 3, 4}},
        {-5, "", {0, 1, 2, 3, 4}},
        {123, "", {0, 2}},
        {45, "", {1}},
        {99, "", {}},
        {0, "склад", {0}},
        {0, "СКЛАД", {0}},
        {0, "сЕвЕр", {0}},
        {0, "ОФ", {1}},
        {0, "ёлки", {3}},
        {0, "а", {0, 2, 3}},
        {45, "дача", {2}},  // a name filter wins over the serial filter
        {0, "x", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterSearchRecords(Records(), c.serial, c.name), c.shown)
            << c.serial << " / " << c.name;
    }
    // The lowered name is also what a name filter is compared against, so Latin letters are
    // lowered too.
    EXPECT_EQ(MakeSearchRecord(1, "Гараж ЁЛКИ Abc").lowerName, "гараж ёлки abc");
}

// dialog_ is declared before the three pointers, so Find runs on a dialog that is already built.
// Moving the members around would make them search a dialog that does not exist yet.
class SearchDlgTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const SearchRecord& record : Records()) {
            dialog_.AddRecord(record.deviceId, record.name);
        }
        dialog_.show();
        // The window must be exposed before visualItemRect and the mouse events, which need a
        // laid-out viewport.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, testsupport::kWaitLimitMs));
    }
    // Each row reads "number|name", with the number right-aligned to six characters, e.g. "
    // 123|СКЛАД Север".
    QStringList Rows() const {
        QStringList rows;
        for (int n = 0; n < list_->topLevelItemCount(); ++n) {
            rows.append(list_->topLevelItem(n)->text(0) + "|" + list_->topLevelItem(n)->text(1));
        }
        return rows;
    }

    // A user's double click: press, release, double-click press, release.
    void DoubleClick(const QPoint& position) {
        // Mouse events go to the viewport, not to the tree widget, because the item view takes its
        // clicks there.
        QWidget* viewport = list_->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, position);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, position);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, position);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, position);
    }

    CDeviceSearchDlg dialog_;
    QLineEdit* serial_ = uitest::Find<QLineEdit>(&dialog_, "id1027");
    QLineEdit* name_ = uitest::Find<QLineEdit>(&dialog_, "id1021");
    QTreeWidget* list_ = uitest::Find<QTreeWidget>(&dialog_, "id1028");
};

// Traced: serial "123" keeps positions 0 and 2; typing "гар" into the name empties the serial and
// keeps only position 3; serial "4" empties the name and matches nothing exactly; adding "5" makes
// "45" and keeps the office.
TEST_F(SearchDlgTest, TypingInOneEditEmptiesTheOther) {
    EXPECT_EQ(dialog_.windowTitle(), "Поиск устройства");
    EXPECT_EQ(Rows().size(), 5);
    EXPECT_EQ(Rows().front(), "   123|СКЛАД Север");
    EXPECT_EQ(list_->headerItem()->text(0), "Номер");
    EXPECT_EQ(list_->headerItem()->text(1), "Имя");

    uitest::TypeText(serial_, "123");
    EXPECT_EQ(Rows(), QStringList({"   123|СКЛАД Север", "   123|Дача"}));
    uitest::TypeText(name_, "гар");
    EXPECT_EQ(serial_->text(), "");
    EXPECT_EQ(Rows(), QStringList({"     7|Гараж ЁЛКИ"}));
    uitest::TypeText(serial_, "4");
    EXPECT_EQ(name_->text(), "");
    EXPECT_EQ(Rows(), QStringList());
    uitest::TypeText(serial_, "5");
    EXPECT_EQ(Rows(), QStringList({"    45|Офис"}));
    // The serial number takes digits only.
    uitest::TypeText(serial_, "x");
    EXPECT_EQ(serial_->text(), "45");
}

// GetChosen reports the record's position, not its device id: "Офис" has serial 45 but position 1.
TEST_F(SearchDlgTest, GoWithoutASelectedRowKeepsTheDialogOpen) {
    QPushButton* go = nullptr;
    for (QPushButton* button : dialog_.findChildren<QPushButton*>()) {
        if (button->text() == "Перейти") {
            go = button;
        }
    }
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.GetChosen(), -1);

    uitest::TypeText(name_, "офис");
    list_->setCurrentItem(list_->topLevelItem(0));
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(dialog_.GetChosen(), 1);
}

TEST_F(SearchDlgTest, ADoubleClickOnARowChoosesIt) {
    uitest::TypeText(serial_, "7");
    ASSERT_EQ(Rows().size(), 1);
    // Beside the rows nothing happens.
    const QPoint empty(10, list_->viewport()->height() - 3);
    DoubleClick(empty);
    EXPECT_TRUE(dialog_.isVisible());
    DoubleClick(list_->visualItemRect(list_->topLevelItem(0)).center());
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    // Serial 7 is at position 3 in Records(), so the dialog reports 3.
    EXPECT_EQ(dialog_.GetChosen(), 3);
}

}  // namespace
