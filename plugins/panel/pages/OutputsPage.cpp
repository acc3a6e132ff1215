/*
 * Builds the "Выходы управления" page: one row per output of the model, with a strategy combo, a
 * duration combo and, where the model has them, line-check and inversion check boxes. Load decodes
 * each output's parameter, a semicolon list of control flag, strategy code, duration in seconds
 * and inversion. OnCellChanged encodes the row back into that list. A duration applies only to row
 * 0 and to remote or fire strategies. durationIndex_ keeps each row's choice while ShowDuration
 * hides its combo, so switching back restores it.
 */
#include "panel/pages/OutputsPage.h"

#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "panel/codecs/ListValue.h"
#include "panel/codecs/PanelIds.h"
#include "panel/pages/HelpTexts.h"
#include "plugin_framework/Device.h"

namespace panel::pkp {

namespace {

constexpr int kOutputList = 1015;
// The name and strategy columns come first, then the fixed durationColumn_ (2); check columns
// follow in the order they are added.
enum { kNameColumn, kStrategyColumn };
// Positions in a row's strategy combo; kFire exists only when the model offers fire.
enum StrategyIndex { kOwnTactic, kRemote, kFire };
constexpr int kFireStrategy = 11;
constexpr int kOldFireStrategy = 4;  // read as "Пожар" as well
const QString kNoDuration = QStringLiteral("--------");

}  // namespace

CFrame_Control::CFrame_Control(const ControlPanelPageModel& model)
    : CPanelPage("CFrame_Control", "Выходы управления", OutputsPageHelp(model.help)),
      model_(model.outputs) {}

QWidget* CFrame_Control::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    list_ = MakeNamedList(kOutputList, QStringLiteral("Выходы управления"), page);
    list_->AddColumn(QStringLiteral("Выход"), 50);
    list_->AddColumn(QStringLiteral("Стратегия"), 200);
    list_->AddColumn(QStringLiteral("Продолжительность"), 160);
    if (model_.control) {
        // Optional columns take the next free index, so inversion is column 3 without line check
        // and column 4 with it.
        controlColumn_ = list_->GetColumnCount();
        list_->AddColumn(QStringLiteral("Контроль"), 65, EListCell::Check);
    }
    if (model_.inversion) {
        inversionColumn_ = list_->GetColumnCount();
        list_->AddColumn(QStringLiteral("Инверсия"), 70, EListCell::Check);
    }
    durations_.clear();
    for (const OutputDuration& duration : OutputDurations()) {
        durations_.append({QString::fromUtf8(duration.text), duration.seconds});
    }
    for (size_t k = 0; k < model_.rows.size(); ++k) {
        const OutputRow& output = model_.rows[k];
        int row = list_->AddRow(QString::fromUtf8(output.name), kFirstOutput + static_cast<int>(k));
        // The own-tactic entry carries the output's own code; the remote entry carries
        // kRemoteControlStrategy.
        QList<CListChoice> strategies = {
            {QString::fromUtf8(output.ownTactic), output.ownCode},
            {QStringLiteral("Удаленное управление"), kRemoteControlStrategy}};
        if (model_.choices == OutputChoices::OwnRemoteFire) {
            strategies.append({QStringLiteral("Пожар"), kFireStrategy});
        }
        list_->SetCellCombo(row, kStrategyColumn, strategies, 0);
        list_->SetCellCombo(row, durationColumn_, durations_, 0);
    }
    // One kept duration index per output, each starting at the first entry.
    durationIndex_.assign(model_.rows.size(), 0);
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int key) { OnCellChanged(row, column, key); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list_);
    return page;
}

void CFrame_Control::ShowDuration(int row, bool hasDuration) {
    if (hasDuration) {
        // Restores the kept entry when the duration reappears.
        list_->SetCellCombo(row, durationColumn_, durations_,
                            durationIndex_[static_cast<size_t>(row)]);
    } else {
        list_->SetCellEditor(row, durationColumn_, EListCell::None);
        // A hidden duration shows dashes and offers no editor.
        list_->SetText(row, durationColumn_, kNoDuration);
    }
}

void CFrame_Control::Load() {
    const bool withFire = model_.choices == OutputChoices::OwnRemoteFire;
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        const std::string value =
            GetDevice()->GetParameterText(static_cast<int>(list_->GetRowData(row)));
        if (controlColumn_ >= 0) {
            list_->SetChecked(row, controlColumn_, GetListItemInt(value, 0) != 0);
        }
        if (inversionColumn_ >= 0) {
            list_->SetChecked(row, inversionColumn_, GetListItemInt(value, 3) != 0);
        }
        const int code = GetListItemInt(value, 1);
        int strategy = kOwnTactic;
        if (code == kRemoteControlStrategy) {
            strategy = kRemote;
        } else if (withFire && (code == kFireStrategy || code == kOldFireStrategy)) {
            strategy = kFire;
        }
        list_->SetComboIndex(row, kStrategyColumn, strategy);
        const bool hasDuration = row == 0 || strategy != kOwnTactic;
        // a row without a duration counts as permanent
        durationIndex_[static_cast<size_t>(row)] =
            NearestDuration(hasDuration ? GetListItemInt(value, 2) : 0);
        ShowDuration(row, hasDuration);
    }
}

void CFrame_Control::OnCellChanged(int row, int column, int endingKey) {
    if (!CanWriteBack() || column == kNameColumn || endingKey == kEndingKeyEscape) {
        return;
    }
    const auto k = static_cast<size_t>(row);
    const int control = controlColumn_ >= 0 && list_->IsChecked(row, controlColumn_) ? 1 : 0;
    const int strategy = std::max(0, list_->GetComboIndex(row, kStrategyColumn));
    // The duration combo is read only while it is shown; a hidden cell leaves the kept index as it
    // was.
    if (list_->GetCellEditor(row, durationColumn_) == EListCell::Combo) {
        durationIndex_[k] = std::max(0, list_->GetComboIndex(row, durationColumn_));
    }
    int code = model_.rows[k].ownCode;
    if (strategy == kRemote) {
        code = kRemoteControlStrategy;
    } else if (strategy == kFire) {
        code = kFireStrategy;
    }
    // Example: row 2 switched from remote to own tactic hides its duration and writes 0 seconds,
    // but keeps its index for a later switch back.
    const bool hasDuration = row == 0 || code == kRemoteControlStrategy || code == kFireStrategy;
    ShowDuration(row, hasDuration);
    const int duration =
        hasDuration ? OutputDurations()[static_cast<size_t>(durationIndex_[k])].seconds : 0;

    // Example: line check on, remote code, 30 s and inversion off give "1;<remote code>;30;0;".
    // The inversion item is left out on models without that column.
    std::string value =
        std::to_string(control) + ";" + std::to_string(code) + ";" + std::to_string(duration) + ";";
    if (inversionColumn_ >= 0) {
        value += list_->IsChecked(row, inversionColumn_) ? "1;" : "0;";
    }
    WriteParameterText(static_cast<int>(list_->GetRowData(row)), value);
}

}  // namespace panel::pkp
