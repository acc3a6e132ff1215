/*
 * Builds and runs a control panel's "Конфигурация" page: a table with one row per loop, a
 * read-only first-loop-number field with a picker, and an event-delay edit. CreateWindow makes the
 * widgets for each new window. Load then fills each row from its loop parameter, a semicolon list
 * whose first item is the loop type and second the attribute. Edits come back through
 * OnCellChanged, OnDelayChanged and OnChooseStart, and each rebuilds the stored value and writes
 * it. Loading and editing both go through SetRowEditors, so a row's editors follow its type.
 */
#include "panel/pages/LoopPage.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "panel/codecs/ListValue.h"
#include "panel/codecs/PanelIds.h"
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/HelpTexts.h"
#include "panel/pages/PanelIcons.h"
#include "panel/pages/SelectNumberDlg.h"
#include "plugin_framework/Device.h"

namespace panel::pkp {

namespace {

// The type index that marks a fire loop; every other type index is treated as a security loop.
constexpr int kFireLoop = 1;
constexpr int kLoopList = 1009;
// Five digits let the edit hold up to 99999, which is above kLargestDelay, so OnDelayChanged still
// has to clamp.
constexpr int kDelayDigits = 5;
constexpr int64_t kLargestDelay = 65535;  // the delay travels as 16 bits
constexpr int kTitleMargins = 16;         // around a column title in the header

// Numbers each text by its position, so a choice's data is its index: {"A","B"} gives ("A",0) and
// ("B",1).
QList<CListChoice> Choices(const std::vector<const char*>& texts) {
    QList<CListChoice> choices;
    for (size_t i = 0; i < texts.size(); ++i) {
        choices.append({QString::fromUtf8(texts[i]), static_cast<qint64>(i)});
    }
    return choices;
}

}  // namespace

CFrame_Configuration::CFrame_Configuration(const ControlPanelPageModel& model)
    : CPanelPage("CFrame_Configuration", "Конфигурация", LoopPageHelp(model.help)), model_(model) {}

QWidget* CFrame_Configuration::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    const LoopTableModel& table = model_.loopTable;
    const LoopPageControls& ids = model_.loopControls;
    // The icons, choices and flag options are rebuilt with every window, because SetRowEditors and
    // Load read them from these members.
    securityIcon_ = PanelIcon(kIconSecurityLoop);
    fireIcon_ = PanelIcon(kIconFireLoop);
    types_ = Choices(table.types);
    strategies_ = Choices(table.strategies);
    flags_.clear();
    for (const LoopFlag& flag : table.flags) {
        flags_.append({QString::fromUtf8(flag.text), PanelIcon(flag.icon)});
    }

    list_ = MakeNamedList(kLoopList, QStringLiteral("Шлейфы"), page);
    const QString numberTitle = QString::fromUtf8(table.numberTitle);
    // The number column widens to fit its title when the font needs more than the model's width.
    list_->AddColumn(numberTitle,
                     FittingWidth(list_, table.numberWidth, {numberTitle}, kTitleMargins));
    list_->AddColumn(QStringLiteral("Тип"), 120);
    list_->AddColumn(QStringLiteral("Стратегия реагирования"), table.strategyWidth);
    list_->AddColumn(QStringLiteral("Флаги"), 200);
    list_->SetBoldColumn(kNumber);
    // Row data is the loop's parameter id, counted up from kFirstLoop, and Load and OnCellChanged
    // read it back. The type combo starts at index -1 until Load sets it.
    for (int i = 0; i < model_.loops; ++i) {
        int row = list_->AddRow(QString::number(i + 1), kFirstLoop + i);
        list_->SetCellCombo(row, kType, types_, -1);
    }
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int key) { OnCellChanged(row, column, key); });

    start_ = new QLineEdit(page);
    start_->setObjectName(ControlName(ids.startEdit));
    start_->setReadOnly(true);
    startButton_ = new QPushButton(QStringLiteral("..."), page);
    startButton_->setObjectName(ControlName(ids.startButton));
    startButton_->setAccessibleName(QStringLiteral("Выбрать начальный номер"));
    startButton_->setMaximumWidth(40);
    QObject::connect(startButton_, &QPushButton::clicked, page, [this] { OnChooseStart(); });
    QLabel* startLabel = MakeBuddyLabel(QStringLiteral("Начальный номер"), start_, page);

    delay_ = MakeNumberEdit(ids.delayEdit, kDelayDigits, page);
    QObject::connect(delay_, &QLineEdit::textChanged, page, [this] { OnDelayChanged(); });
    QLabel* delayLabel =
        MakeBuddyLabel(QStringLiteral("Время задержки формирования события, сек"), delay_, page);

    auto* layout = new QGridLayout(page);
    layout->addWidget(list_, 0, 0, 1, 4);
    layout->addWidget(startLabel, 1, 0);
    layout->addWidget(start_, 1, 1);
    layout->addWidget(startButton_, 1, 2);
    layout->addWidget(delayLabel, 2, 0);
    layout->addWidget(delay_, 2, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(0, 1);
    // Models without a start number hide its label, field and button; the delay controls stay.
    for (QWidget* control : {static_cast<QWidget*>(startLabel), static_cast<QWidget*>(start_),
                             static_cast<QWidget*>(startButton_)}) {
        control->setVisible(ids.startNumber);
    }
    return page;
}

// A fire loop gets a strategy combo and an empty flag list; the combo selects `attribute` only
// when it is a valid strategy index. Any other type gets a blank strategy cell and the flag list,
// with each flag ticked whose tickMask shares a bit with `attribute`. Example: attribute 5 ticks
// the flags whose masks hold bit 0 or bit 2.
void CFrame_Configuration::SetRowEditors(int row, int type, int attribute) {
    list_->SetRowIcon(row, type == kFireLoop ? fireIcon_ : securityIcon_);
    if (type == kFireLoop) {
        const bool known = attribute >= 0 && attribute < strategies_.size();
        list_->SetCellCombo(row, kStrategy, strategies_, known ? attribute : -1);
        list_->SetCellCheckList(row, kFlags, {}, {});
        return;
    }
    list_->SetCellEditor(row, kStrategy, EListCell::None);
    list_->SetText(row, kStrategy, QString());
    QList<int> ticked;
    for (int n = 0; n < static_cast<int>(model_.loopTable.flags.size()); ++n) {
        if ((attribute & model_.loopTable.flags[static_cast<size_t>(n)].tickMask) != 0) {
            ticked.append(n);
        }
    }
    list_->SetCellCheckList(row, kFlags, flags_, ticked);
}

// Shows numbers one above the stored first number: first = 16 labels the rows 17, 18, … and puts
// 17 in the start field.
void CFrame_Configuration::ShowLoopNumbers(int first) {
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        list_->SetText(row, kNumber, QString::number(first + row + 1));
    }
    start_->setText(QString::number(first + 1));
}

void CFrame_Configuration::Load() {
    CDevice& device = *GetDevice();
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        const std::string value = device.GetParameterText(static_cast<int>(list_->GetRowData(row)));
        const int type = GetListItemInt(value, 0);
        // A type outside the types list leaves the combo unselected, and SetRowEditors then treats
        // the row as a security loop.
        list_->SetComboIndex(row, kType, type >= 0 && type < types_.size() ? type : -1);
        SetRowEditors(row, type, GetListItemInt(value, 1));
    }
    ShowLoopNumbers(static_cast<int>(device.GetParameterInt(kFirstLoopNumber)));
    delay_->setText(QString::number(device.GetParameterInt(kEventDelay)));
}

void CFrame_Configuration::OnCellChanged(int row, int column, int endingKey) {
    // The number column holds no stored data, and Escape ends an edit without storing it.
    if (!CanWriteBack() || column == kNumber || endingKey == kEndingKeyEscape) {
        return;
    }
    const int id = static_cast<int>(list_->GetRowData(row));
    const std::string stored = GetDevice()->GetParameterText(id);
    const int oldType = GetListItemInt(stored, 0);
    // The third item is not shown on this page; it is written back unchanged.
    const int kept = GetListItemInt(stored, 2);
    const int chosen = list_->GetComboIndex(row, kType);
    // When no type is chosen, the stored type stands.
    const int type = chosen >= 0 ? chosen : oldType;

    int attribute = 0;
    // A new type starts from attribute 0, because the row's editors are rebuilt empty. A new fire
    // loop therefore writes strategy 0, and a new security loop writes no flags.
    if (type != oldType) {
        SetRowEditors(row, type, 0);
    } else if (type == kFireLoop) {
        // An unselected strategy (-1) is stored as 0.
        attribute = std::max(0, list_->GetComboIndex(row, kStrategy));
    }
    if (type != kFireLoop) {
        attribute = 0;
        // Flags are written as the OR of each ticked flag's value, which may differ from the
        // tickMask used to tick them on load.
        for (int n : list_->GetCheckedOptions(row, kFlags)) {
            attribute |= model_.loopTable.flags[static_cast<size_t>(n)].value;
        }
    }
    // Example: type 0, flags 3 and third item 7 give "0;3;7;;".
    WriteParameterText(id, std::to_string(type) + ";" + std::to_string(attribute) + ";" +
                               std::to_string(kept) + ";;");
}

void CFrame_Configuration::OnDelayChanged() {
    if (!CanWriteBack()) {
        return;
    }
    // Clamps the delay to 1..kLargestDelay: an empty field reads 0 and becomes 1, and "70000"
    // becomes 65535. The blocker keeps the corrected text from raising textChanged and entering
    // this handler again.
    int64_t delay = ParseLeadingNumber(delay_->text());
    if (delay <= 0 || delay > kLargestDelay) {
        delay = delay <= 0 ? 1 : kLargestDelay;
        QSignalBlocker quiet(delay_);
        delay_->setText(QString::number(delay));
    }
    WriteParameterInt(kEventDelay, delay);
}

void CFrame_Configuration::OnChooseStart() {
    // The free start numbers come from the control panel device; with any other device type the
    // picker does nothing.
    auto* device = dynamic_cast<CControlPanelDevice*>(GetDevice());
    if (device == nullptr || !CanWriteBack()) {
        return;
    }
    std::vector<int> starts;
    device->FindFreeLoopWindows(starts);
    const int current = static_cast<int>(device->GetParameterInt(kFirstLoopNumber));
    // The dialog sits over the active window, or over the list's own window when no window is
    // active.
    QWidget* parent =
        QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : list_->window();
    CSelectNumberDlg dialog(parent, starts, current, model_.loopControls.selectCombo,
                            model_.loopControls.wideSelect);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The chosen start is stored and shown at once, without waiting for Load.
    WriteParameterInt(kFirstLoopNumber, dialog.GetStart());
    ShowLoopNumbers(dialog.GetStart());
}

}  // namespace panel::pkp
