/*
 * Edits four channels and the system power flag of the device. Each channel row's data is a
 * parameter id counting up from pkp::kFirstChannel. That parameter is a list value: pieces 0 to 2
 * are the three 0/1 choices and pieces 3 to 6 are the four numbers. Load shows every row through
 * ShowChannel. An ended edit reads the stored value, changes one piece, writes the value back only
 * if it changed, and then shows the stored value again.
 */
#include "panel/pages/ChannelPage.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <charconv>
#include <string>

#include "panel/codecs/ListValue.h"
#include "panel/codecs/PanelIds.h"
#include "panel/pages/HelpTexts.h"
#include "plugin_framework/Device.h"

namespace panel::tolb {

namespace {

constexpr int kChannelList = 1015;
constexpr int kSystemPowerBox = 1019;
constexpr int kChannels = 4;
constexpr int kFirstComboColumn = 1;
constexpr int kFirstNumberColumn = 4;
constexpr int kColumns = 8;
constexpr int kCellMargins = 12;  // around a cell's text

// One choice list per combo column, in column order from kFirstComboColumn; each choice stores 0
// or 1.
const QList<CListChoice> kComboChoices[] = {
    {{QStringLiteral("Ручной"), 0}, {QStringLiteral("Автоматический"), 1}},
    {{QStringLiteral("Выключен"), 0}, {QStringLiteral("Включен"), 1}},
    {{QStringLiteral("Не формировать"), 0}, {QStringLiteral("Формировать"), 1}},
};

// Column c edits piece c - 1 of the channel value.
int PieceOf(int column) {
    // Column 4, the first number, edits piece 3.
    return column - 1;
}

// A number as the page shows it: three decimals, a point, whatever the locale.
QString FormatNumber(double value) {
    char text[64];
    // Fixed notation with three decimals turns 1.5 into "1.500"; a value too long for 64
    // characters, such as 1e300, fails and shows "0.000".
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return error == std::errc() ? QString::fromLatin1(text, static_cast<int>(end - text))
                                : QStringLiteral("0.000");
}

// A typed number, read without the locale; what is no number reads as 0.
double ParseNumber(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    double value = 0;
    // Empty text fails and gives 0, while text like "2.5x" reads as 2.5, since from_chars stops at
    // the first character it cannot use.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() ? value : 0.0;
}

}  // namespace

CFrame_Control::CFrame_Control()
    : CPanelPage("CFrame_Control", "Настройка каналов", ChannelPageHelp()) {}

QWidget* CFrame_Control::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    systemPower_ = new QCheckBox(QStringLiteral("Общее питание системы"), page);
    systemPower_->setObjectName(ControlName(kSystemPowerBox));
    // A toggle writes 1 or 0 at once.
    QObject::connect(systemPower_, &QCheckBox::toggled, page, [this](bool checked) {
        WriteParameterInt(pkp::kSystemPower, checked ? 1 : 0);
    });

    list_ = MakeNamedList(kChannelList, QStringLiteral("Каналы"), page);
    list_->AddColumn(QStringLiteral("Канал"), 50);
    const QString comboTitles[] = {QStringLiteral("Режим"), QStringLiteral("Питание"),
                                   QStringLiteral("Событие")};
    // Each combo column takes its width from FittingWidth over its own labels.
    for (int column = kFirstComboColumn; column < kFirstNumberColumn; ++column) {
        QStringList labels;
        for (const CListChoice& choice : kComboChoices[column - kFirstComboColumn]) {
            labels.append(choice.text);
        }
        list_->AddColumn(comboTitles[column - kFirstComboColumn],
                         FittingWidth(list_, 100, labels, kCellMargins));
    }
    for (const char* title : {"Коэфф. К", "Коэфф. В", "Верхний порог", "Нижний порог"}) {
        list_->AddColumn(QString::fromUtf8(title), 100, EListCell::Text);
    }
    // The pattern allows an optional minus, up to nine integer digits, and up to six decimals
    // after a point: "-12.5" fits, while "1e3" and "1,5" do not.
    const QRegularExpression number(QStringLiteral("-?[0-9]{0,9}(\\.[0-9]{0,6})?"));
    for (int column = kFirstNumberColumn; column < kColumns; ++column) {
        list_->SetColumnPattern(column, number);
    }
    for (int j = 0; j < kChannels; ++j) {
        int row = list_->AddRow(QString::number(j + 1), pkp::kFirstChannel + j);
        for (int column = kFirstComboColumn; column < kFirstNumberColumn; ++column) {
            // An index of -1 leaves the combo empty until Load shows the stored piece.
            list_->SetCellCombo(row, column, kComboChoices[column - kFirstComboColumn], -1);
        }
    }
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int key) { OnCellChanged(row, column, key); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(systemPower_);
    layout->addWidget(list_);
    return page;
}

void CFrame_Control::ShowChannel(int row, const std::string& value) {
    for (int column = kFirstComboColumn; column < kFirstNumberColumn; ++column) {
        const int index = GetListItemInt(value, PieceOf(column));
        // Any piece other than 0 or 1, such as 2, shows an empty combo rather than a wrong choice.
        list_->SetComboIndex(row, column, index == 0 || index == 1 ? index : -1);
    }
    for (int column = kFirstNumberColumn; column < kColumns; ++column) {
        list_->SetText(row, column, FormatNumber(GetListItemFloat(value, PieceOf(column))));
    }
}

void CFrame_Control::Load() {
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        // Each row's data is its channel's parameter id.
        ShowChannel(row, GetDevice()->GetParameterText(static_cast<int>(list_->GetRowData(row))));
    }
    systemPower_->setChecked(GetDevice()->GetParameterInt(pkp::kSystemPower) != 0);
}

void CFrame_Control::OnCellChanged(int row, int column, int endingKey) {
    // Column 0 is the channel number, and an edit ended with Escape is dropped.
    if (!CanWriteBack() || column == 0 || endingKey == kEndingKeyEscape) {
        return;
    }
    const int id = static_cast<int>(list_->GetRowData(row));
    std::string value = GetDevice()->GetParameterText(id);
    bool changed = false;
    if (column >= kFirstNumberColumn) {
        changed =
            SetListItemFloat(value, PieceOf(column), ParseNumber(list_->GetText(row, column)));
    } else {
        // An empty combo, whose index is -1, is stored as 0.
        changed =
            SetListItemInt(value, PieceOf(column), std::max(0, list_->GetComboIndex(row, column)));
    }
    if (changed) {
        // The value is written only when the piece changed, so an edit back to the same value
        // writes nothing.
        WriteParameterText(id, value);
    }
    // the cell shows what is stored: the number as formatted, or the old value of a lost edit
    ShowChannel(row, GetDevice()->GetParameterText(id));
}

}  // namespace panel::tolb
