// The power and extra pages: each check box stores 0 or 1 in its parameter with the command of
// the block that carries it; the relay controls of "PKP.DRV.05.02".
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "PageFixture.h"

namespace {

// One check box: its object name, its parameter, its expected text, and whether the page shows it.
struct Box {
    const char* name;
    int parameter;
    const char* text;
    bool visible;
};

// `command` is the one expected for every box. The value -2 means the command depends on the box's
// parameter.
struct CheckCase {
    const char* typeId;
    int tab;
    const char* pageClass;
    int command;
    std::vector<Box> boxes;
};

const char* const kDelayedAlarm = "Формировать событие \"Задержанная тревога\"";

// On "PKP.Irvak.R6.03" box 515 exists but is hidden. N3 and L3.02 put parameter 514 on id1013, not
// id1012.
const CheckCase kCheckCases[] = {
    {"PKP.Irvak.R6",
     1,
     "CFrame_Power",
     3,
     {{"id1011", 513, "Контроль наличия основного питания (220В)", true},
      {"id1012", 514, "Контроль наличия резервного питания (АКБ)", true},
      {"id1013", 515, "Контроль напряжения на АКБ", true}}},
    {"PKP.Irvak.R6.03",
     1,
     "CFrame_Power",
     133,
     {{"id1011", 513, "Контроль наличия основного питания (220В)", true},
      {"id1012", 514, "Контроль наличия резервного питания (АКБ)", true},
      {"id1013", 515, "Контроль напряжения на АКБ", false}}},
    {"PKP.Irvak.N3",
     1,
     "CFrame_Power",
     3,
     {{"id1011", 513, "Контроль наличия основного питания (220В)", true},
      {"id1013", 514, "Контроль напряжения на АКБ", true}}},
    {"PKP.Irvak.L3.02",
     1,
     "CFrame_Power",
     133,
     {{"id1011", 513, "Контроль наличия основного питания (220В)", true},
      {"id1013", 514, "Контроль напряжения на АКБ", true}}},
    {"PKP.Irvak.R6",
     3,
     "CFrame_Extended",
     -2,  // 769 goes with command 9, 770 with command 1
     {{"id1014", 769, "Контроль тампера", true}, {"id1016", 770, kDelayedAlarm, true}}},
    {"PKP.Irvak.N3",
     3,
     "CFrame_Extended",
     -2,
     {{"id1014", 769, "Контроль тампера", true}, {"id1015", 770, kDelayedAlarm, true}}},
    {"PKP.Irvak.L3",
     2,
     "CFrame_Extended",
     1,
     {{"id1014", 770, "Формировать событие Задержанная тревога", true}}},
};

class CheckPages : public PageFixture, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckPages, EachBoxLoadsAndStoresItsParameter) {
    const CheckCase& c = GetParam();
    Open(c.typeId);
    QWidget* page = ShowTab(c.tab);
    EXPECT_EQ(page->objectName(), c.pageClass);
    EXPECT_EQ(static_cast<int>(page->findChildren<QCheckBox*>().size()),
              static_cast<int>(c.boxes.size()));
    // Every parameter is set to 1, so a box that failed to load would show unchecked.
    for (const Box& box : c.boxes) {
        Device().SetParameterText(box.parameter, "1");
    }
    Reattach();
    for (const Box& box : c.boxes) {
        SCOPED_TRACE(box.name);
        auto* check = Find<QCheckBox>(box.name);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), QString::fromUtf8(box.text));
        EXPECT_EQ(check->isVisible(), box.visible);
        EXPECT_TRUE(check->isChecked());
    }
    EXPECT_TRUE(Edits().empty()) << "loading writes nothing";

    for (const Box& box : c.boxes) {
        auto* check = Find<QCheckBox>(box.name);
        if (box.visible) {
            ClickBox(check);
        } else {
            // Hidden widgets cannot be clicked, so the state is set directly; its toggle must
            // still store 0.
            check->setChecked(false);  // a hidden box still stores its parameter
        }
        EXPECT_EQ(Device().GetParameterText(box.parameter), "0") << box.name;
    }
    std::vector<std::pair<int32_t, int32_t>> expected;
    // One edit per box, in the order the boxes were cleared.
    for (const Box& box : c.boxes) {
        int command = c.command;
        if (command == -2) {
            // Resolves -2 as the case comment says: 769 is stored with command 9, and any other
            // parameter with 1.
            command = box.parameter == 769 ? 9 : 1;
        }
        expected.emplace_back(kObjectId, command);
    }
    EXPECT_EQ(Edits(), expected);
}

// Test names allow only letters, digits and underscores, so "PKP.Irvak.R6" with "CFrame_Power"
// becomes "PKP_Irvak_R6_CFrame_Power".
INSTANTIATE_TEST_SUITE_P(Pages, CheckPages, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             std::string name =
                                 std::string(info.param.typeId) + "_" + info.param.pageClass;
                             for (char& ch : name) {
                                 if (ch == '.') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(PageFixture, TheDrvRelayControls) {
    Open("PKP.DRV.05.02");
    QWidget* page = ShowTab(2);
    ASSERT_EQ(page->objectName(), "CFrame_Extended");
    auto* tactic = Find<QComboBox>("id1020");
    auto* inversion = Find<QCheckBox>("id1018");
    ASSERT_TRUE(tactic != nullptr && inversion != nullptr);
    EXPECT_EQ(inversion->text(), "Инверсия РЕЛЕ");
    // The label's buddy ties it to a control, so it acts as that control's caption and shortcut.
    EXPECT_EQ(page->findChild<QLabel*>()->buddy() != nullptr, true);
    QStringList entries;
    for (int i = 0; i < tactic->count(); ++i) {
        entries.append(tactic->itemText(i));
    }
    EXPECT_EQ(entries, (QStringList{"По умолчанию", "Под охраной", "Пожар", "Тревога"}));
    // Entries and stored values differ: "По умолчанию" stores 255, then 0, 1 and 2 follow in
    // order.
    EXPECT_EQ(tactic->currentText(), "Под охраной") << "the default 0";

    Device().SetParameterText(771, "2");
    Reattach();
    // Value 2 selects the fourth entry, index 3.
    EXPECT_EQ(tactic->currentText(), "Тревога");
    Device().SetParameterText(771, "7");
    Reattach();
    // Reloading selects the first entry but must not write back, or loading would change the
    // device.
    EXPECT_EQ(tactic->currentText(), "По умолчанию") << "an unknown value shows the first";
    EXPECT_EQ(Device().GetParameterText(771), "7") << "and is not rewritten";
    EXPECT_TRUE(Edits().empty());

    PickInList(tactic, 2);
    // Index 2, "Пожар", stores 1.
    EXPECT_EQ(Device().GetParameterText(771), "1");
    PickInList(tactic, 0);
    // The first entry stores 255, not 0.
    EXPECT_EQ(Device().GetParameterText(771), "255");
    ClickBox(inversion);
    EXPECT_EQ(Device().GetParameterText(772), "1");
    // each step of the arrow keys is a selection: 0, 1, 255, then the inversion
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(4, {kObjectId, 73})));
}

}  // namespace
