// The outputs page of the control panels: tactic, duration, line check and inversion of each
// output, stored as the output value with the outputs' write command.
#include <QComboBox>

#include "PageFixture.h"

namespace {

// Column indices of the outputs table; column 3 is the line check box, and column 4, on inversion
// models, the inversion box.
enum { kName, kStrategy, kDuration };

// The outputs page sits on a tab that depends on the model: 2 on most panels here and 1 on the DRV
// panel.
class OutputsPageTest : public PageFixture {
protected:
    // Switches to the page's tab before looking up its table.
    void OpenOutputs(const std::string& typeId, int tab) {
        Open(typeId);
        ShowTab(tab);
        list_ = Find<CEditableList>("id1015");
    }
    // Stored text of output k, from parameter 1025: line check, tactic, duration in seconds and,
    // on inversion models, the inversion as a fourth piece.
    std::string Output(int k) { return Device().GetParameterText(1025 + k); }
    // Opens the cell's editor, lists its combo entries and closes it with Escape, so nothing is
    // committed; a cell without a combo gives an empty list.
    QStringList Choices(int row, int column) {
        DoubleClickCell(list_, row, column);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QStringList texts;
        if (combo != nullptr) {
            for (int i = 0; i < combo->count(); ++i) {
                texts.append(combo->itemText(i));
            }
            Press(combo, Qt::Key_Escape);
        }
        return texts;
    }

    CEditableList* list_ = nullptr;
};

TEST_F(OutputsPageTest, LoadsTheOutputsWithoutWritingAnything) {
    OpenOutputs("PKP.Irvak.R6", 2);
    // Output 0 is a siren with line check on and 90 seconds; output 1 holds tactic 4 with 2700
    // seconds; output 2 holds its own lamp tactic, 2.
    Device().SetParameterText(1025, "1;0;90;");
    Device().SetParameterText(1026, "0;4;2700;");
    Device().SetParameterText(1027, "0;2;600;");
    Reattach();
    ASSERT_EQ(list_->GetRowCount(), 3);
    EXPECT_EQ(list_->GetText(0, kName), "R");
    EXPECT_EQ(list_->GetText(0, kStrategy), "Сирена");
    EXPECT_EQ(list_->GetText(0, kDuration), "1 минута");
    EXPECT_TRUE(list_->IsChecked(0, 3));
    EXPECT_EQ(list_->GetText(1, kStrategy), "Пожар") << "strategy 4 reads as fire";
    // 2700 lies halfway between 1800 and 3600 and shows the shorter one.
    EXPECT_EQ(list_->GetText(1, kDuration), "30 минут") << "2700 s: a tie goes to the earlier";
    EXPECT_EQ(list_->GetText(2, kStrategy), "Лампа <Режим>");
    EXPECT_EQ(list_->GetText(2, kDuration), "--------") << "an own lamp tactic has no duration";
    EXPECT_EQ(list_->GetCellEditor(2, kDuration), EListCell::None);
    // Row 1 offers its own lamp tactic, remote control and fire, and a stored 4 shows as fire.
    EXPECT_EQ(Choices(1, kStrategy),
              (QStringList{"Лампа <Неисправность>", "Удаленное управление", "Пожар"}));
    EXPECT_EQ(Choices(0, kDuration), (QStringList{"Постоянно", "1 минута", "5 минут", "10 минут",
                                                  "20 минут", "30 минут", "1 час"}));
    EXPECT_TRUE(Edits().empty());
    EXPECT_EQ(Output(1), "0;4;2700;");
}

TEST_F(OutputsPageTest, TheNearestDurationIsShown) {
    OpenOutputs("PKP.Irvak.R6", 2);
    // 90 is nearest 60, 30 ties 0 and 60 and takes 0, 450 ties 300 and 600 and takes 300, and 451
    // goes to 600; values above the list go to its last entry, while negative or empty values show
    // the first.
    const std::pair<const char*, const char*> cases[] = {
        {"0;0;90;", "1 минута"}, {"0;0;30;", "Постоянно"}, {"0;0;2700;", "30 минут"},
        {"0;0;99999;", "1 час"}, {"0;0;-5;", "Постоянно"}, {"0;0;;", "Постоянно"},
        {"0;0;450;", "5 минут"}, {"0;0;451;", "10 минут"},
    };
    for (const auto& [value, shown] : cases) {
        Device().SetParameterText(1025, value);
        Reattach();
        EXPECT_EQ(list_->GetText(0, kDuration), shown) << value;
    }
}

TEST_F(OutputsPageTest, EditsStoreTheOutputValue) {
    OpenOutputs("PKP.Irvak.R6", 2);
    Device().SetParameterText(1026, "0;4;60;");
    Reattach();
    // Entry 3 of the duration combo is 600 seconds, and the fire tactic read as 4 is written back
    // as 11.
    PickInCell(list_, 1, kDuration, 3);
    EXPECT_EQ(Output(1), "0;11;600;") << "the fire read from 4 is stored as 11";

    // Entry 0 is row 1's own tactic, stored as 1, with duration 0 and no duration shown.
    PickInCell(list_, 1, kStrategy, 0);
    EXPECT_EQ(Output(1), "0;1;0;");
    EXPECT_EQ(list_->GetText(1, kDuration), "--------");

    // Entry 1, remote control, is stored as 3, and the 600 seconds of duration entry 3 are written
    // again.
    PickInCell(list_, 1, kStrategy, 1);
    EXPECT_EQ(Output(1), "0;3;600;") << "the duration comes back with its entry";
    EXPECT_EQ(list_->GetCellEditor(1, kDuration), EListCell::Combo);

    // On a fresh row 0, ticking the line check writes 1 along with siren tactic 0 and 300 seconds.
    ClickCheckCell(list_, 0, 3);
    EXPECT_EQ(Output(0), "1;0;300;");
    // Duration entry 0 writes 0 seconds, and the siren keeps its duration editor.
    PickInCell(list_, 0, kDuration, 0);
    EXPECT_EQ(Output(0), "1;0;0;") << "the siren keeps a duration with its own tactic";
    // Five commits give five identical edit pairs, {12, 7}.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(5, {12, 7})));
}

TEST_F(OutputsPageTest, CdmaModelsOfferTheOwnTacticAndRemoteControlOnly) {
    OpenOutputs("PKP.Irvak.R6CDMA.02", 2);
    Device().SetParameterText(1026, "0;11;60;");
    Device().SetParameterText(1027, "0;3;60;");
    Reattach();
    // Tactic 11 is not offered on this model, so row 1 shows its own lamp tactic and no duration.
    EXPECT_EQ(list_->GetText(1, kStrategy), "Лампа <Неисправность>") << "11 is no choice here";
    EXPECT_EQ(list_->GetText(1, kDuration), "--------");
    EXPECT_EQ(list_->GetText(2, kStrategy), "Удаленное управление");
    EXPECT_EQ(list_->GetText(2, kDuration), "1 минута");
    // Only the row's own tactic and remote control are offered.
    EXPECT_EQ(Choices(2, kStrategy), (QStringList{"Лампа <Режим>", "Удаленное управление"}));
    // Entry 1 stores remote control 3 with duration 0; entry 6 of the duration combo is 3600
    // seconds.
    PickInCell(list_, 1, kStrategy, 1);
    EXPECT_EQ(Output(1), "0;3;0;");
    PickInCell(list_, 1, kDuration, 6);
    EXPECT_EQ(Output(1), "0;3;3600;");
}

TEST_F(OutputsPageTest, InversionModelsWriteFourPieces) {
    OpenOutputs("PKP.Irvak.W6.01", 2);
    ASSERT_EQ(list_->GetColumnCount(), 5);
    EXPECT_EQ(Table(list_)->horizontalHeaderItem(4)->text(), "Инверсия");
    EXPECT_EQ(list_->GetColumnWidth(4), 70);
    // Output 2 has the inversion set in piece 3.
    Device().SetParameterText(1027, "1;2;0;1;");
    Reattach();
    EXPECT_TRUE(list_->IsChecked(2, 4));
    // Checking row 0's inversion writes 1 as the fourth piece; this model records edits as {12,
    // 131}.
    ClickCheckCell(list_, 0, 4);
    EXPECT_EQ(Output(0), "0;0;300;1;");
    // Clicking row 2's line check turns its 1 into 0 and keeps the inversion.
    ClickCheckCell(list_, 2, 3);
    EXPECT_EQ(Output(2), "0;2;0;1;");
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(2, {12, 131})));
}

TEST_F(OutputsPageTest, TheDrvPanelHasTheInversionColumnToo) {
    // On the DRV panel the outputs are on tab 1; writes carry four pieces, while the edit pair
    // stays {12, 7}.
    OpenOutputs("PKP.DRV.05.02", 1);
    ASSERT_EQ(list_->GetColumnCount(), 5);
    ClickCheckCell(list_, 1, 4);
    EXPECT_EQ(Output(1), "0;1;0;1;");
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{12, 7}}));
}

TEST_F(OutputsPageTest, TheN3HasTwoOutputsWithoutLineCheck) {
    OpenOutputs("PKP.Irvak.N3", 2);
    ASSERT_EQ(list_->GetRowCount(), 2);
    ASSERT_EQ(list_->GetColumnCount(), 3);
    EXPECT_EQ(list_->GetText(1, kName), "L");
    EXPECT_EQ(list_->GetText(1, kStrategy), "Лампа <Режим>");
    // The siren row offers only its own siren tactic and remote control.
    EXPECT_EQ(Choices(0, kStrategy), (QStringList{"Сирена", "Удаленное управление"}));
    PickInCell(list_, 1, kStrategy, 1);
    EXPECT_EQ(Output(1), "0;3;0;");
    // Entry 1 of the duration combo is 60 seconds.
    PickInCell(list_, 1, kDuration, 1);
    EXPECT_EQ(Output(1), "0;3;60;");
    // A stored line check of 1 is written back as 0 on the next edit of this model; entry 2 of the
    // duration combo is 300 seconds.
    Device().SetParameterText(1025, "1;0;300;");
    Reattach();
    PickInCell(list_, 0, kDuration, 2);
    EXPECT_EQ(Output(0), "0;0;300;") << "the N3 writes 0 for the line check";
}

}  // namespace
