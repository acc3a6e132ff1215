// The "Конфигурация" page of every partition generation: each control loads its parameter,
// hidden ones included, and stores an edit with the command of the block that carries it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "PageFixture.h"

namespace {

// Tells Shown and Edit which widget class to cast a control to: a combo box, a check box, a spin
// box or a line edit; a wrong kind casts to the wrong class.
enum class Kind { List, Check, Number, Text };

struct Control {
    const char* name;
    int parameter;
    Kind kind;
    // Also chooses how Edit drives the control: a shown one by key or mouse as a user would, a
    // hidden one by a direct widget call.
    bool visible;
    const char* stored;  // the value loaded
    const char* shown;   // what the control shows for it
    int pick;            // lists: the entry picked; numbers and texts: ignored
    const char* after;   // the value stored by the edit
};

// One model: its type id, the command code expected with every edit except that of parameter 769,
// and its controls in check order.
struct ConfigCase {
    const char* typeId;
    int command;
    std::vector<Control> controls;
};

// The controls of the generation-1 and generation-2 pages with parameters from `first` on
// (257, 258, then the loop mode, the method and the four check boxes).
std::vector<Control> GenerationControls(int loopMode, bool rs485Visible, bool lampVisible) {
    // The loop-mode list sits at `loopMode` and its four check boxes at loopMode+2 to loopMode+5,
    // leaving loopMode+1 for the method list the cases add: 260 gives 260, 262–265 with the method
    // at 261, and 259 gives 259, 261–264 with the method at 260. Entry 11 of the attempts list
    // stores "255".
    return {
        {"id1009", 257, Kind::List, true, "4", "4", 11, "255"},
        {"id1007", loopMode, Kind::List, true, "1", "Контролировать", 0, "0"},
        {"id1012", loopMode + 2, Kind::Check, true, "1", "1", 0, "0"},
        {"id1013", loopMode + 3, Kind::Check, rs485Visible, "1", "1", 0, "0"},
        {"id1014", loopMode + 4, Kind::Check, lampVisible, "1", "1", 0, "0"},
        {"id1015", loopMode + 5, Kind::Check, true, "1", "1", 0, "0"},
    };
}

// Takes the base list by value, so each case appends to its own copy.
std::vector<Control> With(std::vector<Control> controls, std::initializer_list<Control> more) {
    controls.insert(controls.end(), more);
    return controls;
}

// Each case lists its controls in the order they are checked; PAR.LMR.01 keeps three hidden
// controls, which Edit drives by direct calls.
const ConfigCase kConfigCases[] = {
    {"PAR.Irvak.R6.03", 139,
     With(GenerationControls(260, true, true),
          {{"id1004", 258, Kind::Number, true, "300", "300", 0, "4242"},
           {"id1010", 261, Kind::List, true, "3", "Клавиатура", 3, "7"},
           {"id1016", 266, Kind::Text, true, "4073", "4073", 0, "9876"}})},
    {"PAR.Irvak.R3.03", 139,
     With(GenerationControls(260, false, true),
          {{"id1010", 261, Kind::List, true, "9", "Электронный ключ", 1, "5"}})},
    {"PAR.Irvak.W6.01", 139,
     With(GenerationControls(260, true, true),
          {{"id1010", 261, Kind::List, true, "5", "Скрытый выключатель", 0, "1"}})},
    {"PAR.Irvak.R6", 11,
     With(GenerationControls(260, true, true),
          {{"id1004", 258, Kind::Number, true, "20", "20", 0, "200"},
           {"id1010", 261, Kind::List, true, "1", "Скрытый выключатель", 0, "0"}})},
    {"PAR.Irvak.R3.02", 11, GenerationControls(260, false, true)},
    {"PAR.Irvak.N3", 11, GenerationControls(260, true, true)},
    {"PAR.DRV.05.02", 11,
     With(GenerationControls(259, true, false),
          {{"id1010", 260, Kind::List, true, "1", "Скрытый выключатель", 0, "0"}})},
    {"PAR.Irvak.L3.02",
     139,
     {{"id1004", 258, Kind::Number, true, "10", "10", 0, "200"},
      {"id1010", 261, Kind::List, true, "7", "Кнопка", 0, "5"},
      {"id1012", 264, Kind::Check, true, "1", "1", 0, "0"},
      {"id1009", 263, Kind::Check, true, "1", "1", 0, "0"}}},
    {"PAR.Irvak.L3",
     11,
     {{"id1004", 258, Kind::Number, true, "10", "10", 0, "200"},
      {"id1010", 262, Kind::List, true, "1", "Скрытый выключатель(с инверсией)", 0, "0"},
      {"id1009", 263, Kind::Check, true, "1", "1", 0, "0"}}},
    {"PAR.LMR.01",
     11,
     {{"id1004", 258, Kind::Number, false, "10", "10", 0, "200"},
      {"id1010", 262, Kind::List, false, "1", "Скрытый выключатель(с инверсией)", 0, "0"},
      {"id1009", 263, Kind::Check, false, "1", "1", 0, "0"},
      {"id1012", 769, Kind::List, true, "240", "4 мин", 7, "1200"}}},
};

// Reads a control in the form of Control::shown: a check box as "1" or "0", a spin box by its text
// as displayed.
QString Shown(QWidget* control, Kind kind) {
    switch (kind) {
        case Kind::List:
            return static_cast<QComboBox*>(control)->currentText();
        case Kind::Check:
            return static_cast<QCheckBox*>(control)->isChecked() ? "1" : "0";
        case Kind::Number:
            return static_cast<QSpinBox*>(control)->text();
        case Kind::Text:
            return static_cast<QLineEdit*>(control)->text();
    }
    // Reached only when `kind` holds a value outside the four enumerators.
    return {};
}

class PartitionConfig : public PageFixture, public testing::WithParamInterface<ConfigCase> {
protected:
    // Edits a control as a user would; a hidden one as the program's own call would.
    void Edit(QWidget* widget, const Control& control) {
        switch (control.kind) {
            case Kind::List:
                if (control.visible) {
                    PickInList(static_cast<QComboBox*>(widget), control.pick);
                } else {
                    // A hidden combo box gets no key presses, so the index is set directly; Qt
                    // still signals the change when the index differs.
                    static_cast<QComboBox*>(widget)->setCurrentIndex(control.pick);
                }
                break;
            case Kind::Check:
                if (control.visible) {
                    ClickBox(static_cast<QCheckBox*>(widget));
                } else {
                    // Flips the check state without a mouse event, as a call from the program
                    // would.
                    static_cast<QCheckBox*>(widget)->toggle();
                }
                break;
            case Kind::Number:
            case Kind::Text: {
                // A spin box edits through a child line edit; a plain line edit has no such child,
                // so the widget itself is used.
                auto* edit = widget->findChild<QLineEdit*>();
                edit = edit != nullptr ? edit : static_cast<QLineEdit*>(widget);
                // Selecting all first makes the typed text replace the shown value instead of
                // being added to it.
                edit->selectAll();
                QTest::keyClicks(edit, control.after);
                break;
            }
        }
    }
};

TEST_P(PartitionConfig, EveryControlLoadsAndStoresItsParameter) {
    const ConfigCase& c = GetParam();
    Open(c.typeId);
    QWidget* page = ShowTab(0);
    EXPECT_EQ(page->objectName(), "CFrame_Configuration");
    for (const Control& control : c.controls) {
        // The values go into the device first and the pages are reattached after, so every control
        // loads from these values in one pass.
        Device().SetParameterText(control.parameter, control.stored);
    }
    Reattach();
    // Loading must not report any edit to the program.
    EXPECT_TRUE(Edits().empty()) << "loading writes nothing";
    for (const Control& control : c.controls) {
        SCOPED_TRACE(control.name);
        auto* widget = Find<QWidget>(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isVisible(), control.visible);
        EXPECT_EQ(Shown(widget, control.kind), QString::fromUtf8(control.shown));
        // Showing a value must leave the device's text unchanged, even where the control shows
        // something else for it.
        EXPECT_EQ(Device().GetParameterText(control.parameter), control.stored);

        Edit(widget, control);
        EXPECT_EQ(Device().GetParameterText(control.parameter), control.after);
        ASSERT_FALSE(Edits().empty());
        // The last recorded edit must carry the fixture's object id and the command of the case,
        // or 87 for parameter 769.
        EXPECT_EQ(Edits().back(), (std::pair<int32_t, int32_t>{
                                      kObjectId, control.parameter == 769 ? 87 : c.command}));
    }
    // Every label on the page must have a buddy control.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PartitionConfig, testing::ValuesIn(kConfigCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) {
                             // Test names come from type ids with dots replaced, since gtest
                             // parameter names take only letters, digits and underscores:
                             // "PAR.Irvak.R6.03" becomes "PAR_Irvak_R6_03".
                             std::string name = info.param.typeId;
                             for (char& ch : name) {
                                 if (ch == '.') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

class PartitionConfigPage : public PageFixture {};

TEST_F(PartitionConfigPage, ArmingAttemptsFromTheirTextOrNearby) {
    Open("PAR.Irvak.R6.03");
    auto* attempts = Find<QComboBox>("id1009");
    // Twelve entries: the numbers 0 to 10 and then the unlimited entry at index 11.
    ASSERT_EQ(attempts->count(), 12);
    EXPECT_EQ(attempts->itemText(11), "Не ограничено");
    // Stored text and the entry then shown: "255" selects the last entry, "10" and "0" themselves,
    // "12" and "03" both show "1", and "-3" and an empty text show "0".
    const std::pair<const char*, const char*> cases[] = {
        {"255", "Не ограничено"},
        {"10", "10"},
        {"0", "0"},
        {"12", "1"},
        {"-3", "0"},
        {"", "0"},
        {"03", "1"},
    };
    for (const auto& [stored, shown] : cases) {
        Device().SetParameterText(257, stored);
        Reattach();
        EXPECT_EQ(attempts->currentText(), shown) << stored;
    }
    // None of these reloads reports an edit, whatever the stored text.
    EXPECT_TRUE(Edits().empty());
}

TEST_F(PartitionConfigPage, TheDelayStaysInTheRangeOfItsBlock) {
    struct Case {
        const char* typeId;
        const char* typed;
        const char* stored;
    } cases[] = {{"PAR.Irvak.W6.01", "70000", "7000"}, {"PAR.Irvak.W6.01", "65535", "65535"}};
    Open(cases[0].typeId);
    auto* delay = Find<QSpinBox>("id1004");
    EXPECT_EQ(delay->maximum(), 65535);
    for (const Case& c : cases) {
        // Selecting all again makes the second case replace the value the first one left.
        delay->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(delay->findChild<QLineEdit*>(), c.typed);
        EXPECT_EQ(Device().GetParameterText(258), c.stored) << c.typed;
    }
}

TEST_F(PartitionConfigPage, GenerationOneDelaysGoUpTo255) {
    Open("PAR.Irvak.R6CDMA");
    auto* delay = Find<QSpinBox>("id1004");
    // The older partition model caps the delay at 255, where W6.01 above allows 65535.
    EXPECT_EQ(delay->maximum(), 255);
    delay->setFocus();
    Press(delay, Qt::Key_Up);
    EXPECT_EQ(Device().GetParameterText(258), "1");
}

TEST_F(PartitionConfigPage, TheServiceCodeIsHiddenAsTyped) {
    Open("PAR.Irvak.R6.03");
    auto* code = Find<QLineEdit>("id1016");
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    EXPECT_EQ(code->maxLength(), 4);
    code->selectAll();
    // The maximum length of 4 drops the fifth typed character, so "12345" stores "1234".
    QTest::keyClicks(code, "12345");
    EXPECT_EQ(Device().GetParameterText(266), "1234");
    EXPECT_EQ(Edits().back(), (std::pair<int32_t, int32_t>{kObjectId, 139}));
}

}  // namespace
