// The pages of the radio-system converter "EXT.RIROVID": the partitions it takes, with those that
// other devices of the transmitter use shown busy, and its remotely switched outputs.
#include <cstring>

#include "PageFixture.h"

namespace {

enum { kPartition, kStatus };
constexpr int kRemote = 1;

std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(int32_t));
    if (!bytes.empty()) {
        std::memcpy(bytes.data(), std::data(values), bytes.size());
    }
    return bytes;
}

class ConverterPagesTest : public PageFixture {
protected:
    // The partitions page, with the numbers that the program reports in use.
    void OpenPartitions(std::initializer_list<int32_t> busy, const char* own) {
        host_.SetAnswer(kHostCodePartitionsInUse, Ints(busy));
        Open("EXT.RIROVID");
        Device().SetParameterText(257, own);
        Reattach();
        list_ = Find<CEditableList>("id1011");
    }
    // The row that offers a partition number.
    int RowOf(int number) {
        for (int row = 0; row < list_->GetRowCount(); ++row) {
            if (list_->GetRowData(row) == number) {
                return row;
            }
        }
        ADD_FAILURE() << "no row for " << number;
        return 0;
    }
    void Click(int number) { ClickCheckCell(list_, RowOf(number), kPartition); }
    std::string Partitions() { return Device().GetParameterText(257); }
    CEditableList* list_ = nullptr;
};

TEST_F(ConverterPagesTest, OffersPartition250AndTwoToSixteen) {
    OpenPartitions({}, "");
    EXPECT_EQ(list_->GetColumnCount(), 2);
    EXPECT_GE(list_->GetColumnWidth(kPartition), 240) << "wider only when the font needs it";
    EXPECT_EQ(list_->GetColumnWidth(kStatus), 140);
    auto* table = Table(list_);
    EXPECT_EQ(table->horizontalHeaderItem(kPartition)->text(), "Доступные разделы");
    EXPECT_EQ(table->horizontalHeaderItem(kStatus)->text(), "Статус");
    ASSERT_EQ(list_->GetRowCount(), 16);
    EXPECT_EQ(list_->GetText(0, kPartition), "Раздел 1 (связанный с разделом 0 СПИ)");
    EXPECT_EQ(list_->GetRowData(0), 250);
    for (int row = 1; row < 16; ++row) {
        EXPECT_EQ(list_->GetText(row, kPartition), QStringLiteral("Раздел %1").arg(row + 1));
        EXPECT_EQ(list_->GetRowData(row), row + 1);
        EXPECT_EQ(list_->GetCellEditor(row, kPartition), EListCell::Check);
        EXPECT_FALSE(list_->IsChecked(row, kPartition));
    }
}

// The busy list comes from host callback code 4 about this object; a busy number has no box and
// reads "Занят", also when the converter's own list names it.
TEST_F(ConverterPagesTest, ShowsOwnAndBusyPartitionsWithoutWritingAnything) {
    OpenPartitions({3, 7, 250}, "5,3,16");
    const std::vector<HostRecorder::Call> asked = host_.CallsOf(kHostCodePartitionsInUse);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().input, Ints({kObjectId}));
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        const auto number = static_cast<int>(list_->GetRowData(row));
        const bool busy = number == 3 || number == 7 || number == 250;
        SCOPED_TRACE(number);
        EXPECT_EQ(list_->GetText(row, kStatus), busy ? "Занят" : "");
        EXPECT_EQ(list_->GetCellEditor(row, kPartition), busy ? EListCell::None : EListCell::Check);
        EXPECT_EQ(list_->IsChecked(row, kPartition), number == 5 || number == 16);
    }
    EXPECT_EQ(Partitions(), "5,3,16");
    EXPECT_TRUE(Edits().empty());
}

// Showing the page is no edit: a list in another order than the rows' (5,250), or with numbers
// no row offers, stays as it is and the program hears nothing, however often the page loads.
TEST_F(ConverterPagesTest, LoadingKeepsTheStoredOrder) {
    OpenPartitions({16}, "");
    const char* lists[] = {"5,250", "16,2,99", "7,,5", "250,5"};
    for (const char* stored : lists) {
        Device().SetParameterText(257, stored);
        Reattach();
        ShowTab(1);
        ShowTab(0);
        EXPECT_EQ(Partitions(), stored);
    }
    EXPECT_TRUE(list_->IsChecked(RowOf(5), kPartition));
    EXPECT_TRUE(list_->IsChecked(RowOf(250), kPartition));
    EXPECT_TRUE(Edits().empty());
}

TEST_F(ConverterPagesTest, ChecksStoreTheNumbersInRowOrder) {
    OpenPartitions({}, "");
    Click(5);
    EXPECT_EQ(Partitions(), "5");
    Click(250);
    EXPECT_EQ(Partitions(), "250,5");
    Click(16);
    Click(2);
    EXPECT_EQ(Partitions(), "250,2,5,16");
    Click(5);
    EXPECT_EQ(Partitions(), "250,2,16");
    EXPECT_TRUE(list_->IsChecked(0, kPartition));
    // the list has no write command: the program saves the object and queues nothing
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(5, {kObjectId, -1})));
}

// A box the user changes rebuilds the whole list from the rows: the stored order becomes the
// rows' and numbers that no row offers or that are busy now are dropped.
TEST_F(ConverterPagesTest, AUserChangeRebuildsTheListFromTheRows) {
    OpenPartitions({9}, "5,250,99,9");
    EXPECT_TRUE(Edits().empty());
    Click(7);
    EXPECT_EQ(Partitions(), "250,5,7");
    Click(250);
    Click(5);
    Click(7);
    EXPECT_EQ(Partitions(), "");
    EXPECT_EQ(Edits().size(), 4u);
}

TEST_F(ConverterPagesTest, ABusyPartitionCannotBeChecked) {
    OpenPartitions({4}, "");
    Click(4);
    auto* table = Table(list_);
    table->setCurrentCell(RowOf(4), kPartition);
    table->setFocus();
    Press(table, Qt::Key_Space);
    EXPECT_FALSE(list_->IsChecked(RowOf(4), kPartition));
    EXPECT_EQ(Partitions(), "");
    EXPECT_TRUE(Edits().empty());

    table->setCurrentCell(RowOf(6), kPartition);
    Press(table, Qt::Key_Space);  // the keyboard checks a free one
    EXPECT_EQ(Partitions(), "6");
}

// Without an answer from the program every partition can be taken.
TEST_F(ConverterPagesTest, WithoutABusyListEveryPartitionIsFree) {
    Open("EXT.RIROVID");
    Device().SetParameterText(257, "3");
    Reattach();
    list_ = Find<CEditableList>("id1011");
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        EXPECT_EQ(list_->GetCellEditor(row, kPartition), EListCell::Check);
        EXPECT_EQ(list_->GetText(row, kStatus), "");
    }
    EXPECT_TRUE(list_->IsChecked(RowOf(3), kPartition));
    Click(250);
    EXPECT_EQ(Partitions(), "250,3");
}

// A number that became busy since the last look loses its box on the next load.
TEST_F(ConverterPagesTest, ReloadingFollowsTheBusyList) {
    OpenPartitions({}, "8");
    EXPECT_TRUE(list_->IsChecked(RowOf(8), kPartition));
    host_.SetAnswer(kHostCodePartitionsInUse, Ints({8}));
    Reattach();
    EXPECT_EQ(list_->GetCellEditor(RowOf(8), kPartition), EListCell::None);
    EXPECT_EQ(list_->GetText(RowOf(8), kStatus), "Занят");
    host_.SetAnswer(kHostCodePartitionsInUse, {});
    Reattach();
    EXPECT_TRUE(list_->IsChecked(RowOf(8), kPartition));
    EXPECT_EQ(list_->GetText(RowOf(8), kStatus), "");
    EXPECT_EQ(Partitions(), "8");
    EXPECT_TRUE(Edits().empty());
}

TEST_F(ConverterPagesTest, OutputsShowAndStoreRemoteControl) {
    Open("EXT.RIROVID");
    Device().SetParameterText(514, "1;");
    Device().SetParameterText(517, "7;x;");
    Reattach();
    ShowTab(1);
    auto* outputs = Find<CEditableList>("id1013");
    ASSERT_EQ(outputs->GetRowCount(), 5);
    EXPECT_EQ(outputs->GetColumnWidth(0), 50);
    EXPECT_EQ(outputs->GetColumnWidth(kRemote), 160);
    EXPECT_EQ(Table(outputs)->horizontalHeaderItem(kRemote)->text(), "Удаленное управление");
    const char* names[] = {"Р1", "Р2", "Р3", "СО", "ЗО"};
    const bool remote[] = {false, true, false, false, true};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(outputs->GetText(row, 0), names[row]);
        EXPECT_EQ(outputs->GetRowData(row), 513 + row);
        EXPECT_EQ(outputs->IsChecked(row, kRemote), remote[row]) << row;
    }
    EXPECT_TRUE(Edits().empty());
    EXPECT_EQ(Device().GetParameterText(517), "7;x;");

    ClickCheckCell(outputs, 3, kRemote);
    EXPECT_EQ(Device().GetParameterText(516), "1;");
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{kObjectId, -1}}));
    ClickCheckCell(outputs, 1, kRemote);
    EXPECT_EQ(Device().GetParameterText(514), "0;");
    ClickCheckCell(outputs, 4, kRemote);
    EXPECT_EQ(Device().GetParameterText(517), "0;");

    // the marked output is what the converter offers the control-group bus
    const std::vector<ControlOutputRecord> offered = QueryRecords(kPluginQueryOutputRecords, 5);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].outputNumber, 3);
    EXPECT_STREQ(offered[0].name, "СО");
}

}  // namespace
