#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "panel/pages/PanelPage.h"

namespace panel::pkp {

// What the control-panel pages of one model show, one row per type id with pages.

// One option of the loop table's flag list: the bits it writes and the bits that tick it.
struct LoopFlag {
    const char* text;
    const char* icon;  // icon name (PanelIcons.h)
    int value;
    int tickMask;
};

struct LoopTableModel {
    const char* numberTitle;  // title of column 0
    int numberWidth;
    std::vector<const char*> types;       // the type list, by index
    std::vector<const char*> strategies;  // fire strategies, by index
    int strategyWidth;                    // 0 hides the column
    std::vector<LoopFlag> flags;
};

// The control numbers of the loop page and the start-number dialog.
struct LoopPageControls {
    int delayEdit;
    int startEdit;
    int startButton;
    bool startNumber;  // the start-number controls are shown
    int selectCombo;   // the combo box of CSelectNumberDlg
    bool wideSelect;   // the wider CSelectNumberDlg
};

enum class OutputChoices {
    OwnRemoteFire,  // the row's own tactic, "Удаленное управление", "Пожар"
    OwnRemote,      // the row's own tactic, "Удаленное управление"
};

struct OutputRow {
    const char* name;
    int ownCode;
    const char* ownTactic;
};

struct OutputsModel {
    std::vector<OutputRow> rows;
    OutputChoices choices;
    bool control;    // the "Контроль" column
    bool inversion;  // the "Инверсия" column (a fourth piece)
};

enum class HelpFamily { EightLoops, N3, L3 };

struct ControlPanelPageModel {
    std::string_view typeId;
    int loops;
    LoopTableModel loopTable;
    LoopPageControls loopControls;
    bool powerPage;
    std::vector<CheckBinding> powerChecks;
    bool outputsPage;
    OutputsModel outputs;
    std::vector<CheckBinding> extendedChecks;
    bool relayControls;  // "PKP.DRV.05.02": "Инверсия РЕЛЕ" and "Тактика работы РЕЛЕ"
    HelpFamily help;
};

// The pages of a control-panel type id; null for the models without pages.
const ControlPanelPageModel* FindControlPanelPageModel(std::string_view typeId);
std::span<const ControlPanelPageModel> ControlPanelPageModels();

// The durations of the outputs page: text and seconds.
struct OutputDuration {
    const char* text;
    int seconds;
};
std::span<const OutputDuration> OutputDurations();
// The entry nearest to `seconds`; the earlier one on a tie.
int NearestDuration(int seconds);

// The relay tactics of "PKP.DRV.05.02": text and value of 771.
std::span<const std::pair<const char*, int>> RelayTactics();

}  // namespace panel::pkp
