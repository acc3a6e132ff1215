/*
 * Edits a fixed 192-row table kept in device parameter 5889 as one list of integer items. Load
 * decodes each item into sensor, partition and receiver text cells. Save packs the three cells of
 * every row back into one integer each and writes the whole table. A save happens when an edit
 * ends without Escape, or after the row menu's value dialog fills a column of the selected rows,
 * and only if CanWriteBack allows it. OnInitDialog must run before Load or Save, since both work
 * on the list it creates.
 */
#include "transmitter/pages/Frame_Astra.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <climits>
#include <vector>

#include "base/Config.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/PageForms.h"
#include "transmitter/pages/TableCells.h"
#include "transmitter/pages/ValueDlg.h"
#include "widgets/EditableList.h"

namespace {

constexpr int32_t kAstraTable = 5889;
constexpr int kRows = 192;
enum Column { kAddress, kSensor, kPartition, kReceiver };
constexpr int64_t kFieldMaximum = 255;
constexpr int kHeaderPadding = 16;
// Context-menu commands.
constexpr int kSetPartition = 1;
constexpr int kSetReceiver = 2;

// Bit 15 set marks a row with no sensor, and Load then leaves all three of its cells blank; an
// item of -1 has every bit set and so reads as empty.
bool IsEmptyRow(uint32_t item) {
    return (item & 0x8000u) != 0;
}

}  // namespace

CFrame_Astra::CFrame_Astra(std::string caption, std::string helpText)
    : CDeviceView(std::move(caption), std::move(helpText)) {}

QWidget* CFrame_Astra::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_Astra");
    OnInitDialog(page);
    return page;
}

void CFrame_Astra::OnInitDialog(QWidget* page) {
    SetMinimumDialogSize(page, 252, 155);
    list_ = new CEditableList(page);
    list_->setObjectName("id1013");
    list_->AddColumn(QStringLiteral("Физ. адрес"), 0);
    for (const auto& [title, width] :
         {std::pair{"Номер датчика", 100}, {"Раздел", 60}, {"РПУ", 60}}) {
        const QString text = QString::fromUtf8(title);
        list_->AddColumn(text, FitColumnWidth(list_, width, {text}, kHeaderPadding),
                         EListCell::Text);
    }
    // A sensor number of -1 empties a row; partition and receiver are 0 to 255.
    list_->SetColumnPattern(kSensor, QRegularExpression(QStringLiteral("-?[0-9]*")));
    // Digits only keeps typed partitions and receivers non-negative; the 255 cap is applied when
    // Save reads the cells through ReadLimitedCell.
    RestrictColumns(*list_, kPartition, "[0-9]*");
    for (int row = 0; row < kRows; ++row) {
        // The first cell shows the physical address counting from 1, so row 0 is address 1.
        list_->AddRow(QString::number(row + 1), row + 1);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(MakeLabel(QStringLiteral("Шлейфы"), list_, page));
    layout->addWidget(list_);
    // The list is the connection context, so these handlers are dropped together with the list
    // when the page window is destroyed.
    QObject::connect(list_, &CEditableList::EditEnded, list_,
                     [this](int, int, int endingKey) { OnEditEnded(endingKey); });
    QObject::connect(
        list_, &CEditableList::RowRightClicked, list_,
        [this](int row, const QPoint& globalPos) { OnRowRightClicked(row, globalPos); });
}

void CFrame_Astra::Load() {
    // Open cell editors are closed first so that no editor keeps text from before the reload.
    list_->DestroyListEditors();
    const std::vector<std::string> items = GetDevice()->GetParameterTable(kAstraTable);
    for (int row = 0; row < kRows; ++row) {
        QString sensor, partition, receiver;
        // A table shorter than 192 items leaves the remaining rows blank, and items past 192 are
        // ignored.
        if (row < static_cast<int>(items.size())) {
            const auto item = static_cast<uint32_t>(LeadingInt(items[row]));
            if (!IsEmptyRow(item)) {
                // For item 0x03020007 this gives sensor 7, partition 2 and receiver 3.
                sensor = QString::number(item & 0xFFFFu);
                partition = QString::number((item >> 16) & 0xFFu);
                receiver = QString::number(item >> 24);
            }
        }
        list_->SetText(row, kSensor, sensor);
        list_->SetText(row, kPartition, partition);
        list_->SetText(row, kReceiver, receiver);
    }
}

void CFrame_Astra::OnEditEnded(int endingKey) {
    // Escape drops the edit: nothing changed.
    if (endingKey != kEndingKeyEscape && CanWriteBack()) {
        Save();
    }
}

void CFrame_Astra::Save() {
    std::vector<std::string> items;
    items.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        // Partition and receiver are read on every row but used only when the sensor cell has
        // text; a row with a blank sensor is stored as 0.
        const auto partition =
            static_cast<uint32_t>(ReadLimitedCell(*list_, row, kPartition, 0, kFieldMaximum));
        const auto receiver =
            static_cast<uint32_t>(ReadLimitedCell(*list_, row, kReceiver, 0, kFieldMaximum));
        uint32_t item = 0;
        if (!list_->GetText(row, kSensor).isEmpty()) {
            const auto sensor = static_cast<uint32_t>(
                ReadLimitedCell(*list_, row, kSensor, INT32_MIN, kFieldMaximum));
            // Sensor 7, partition 2 and receiver 3 give 7 | ((2 | 3 << 8) << 16) = 0x03020007. A
            // sensor of -1 casts to 0xFFFFFFFF, so the OR keeps every bit set, the item is written
            // as -1, and Load shows the row as empty.
            item = sensor | ((partition | (receiver << 8)) << 16);
        }
        // The cast back to signed writes items with bit 31 set, such as any receiver of 128 or
        // more, as negative decimal numbers.
        items.push_back(std::to_string(static_cast<int32_t>(item)));
    }
    GetDevice()->SetParameterTable(kAstraTable, items, true);
}

void CFrame_Astra::OnRowRightClicked(int row, const QPoint& globalPos) {
    // A right click outside the rows gives a negative row, and no menu is shown.
    if (row < 0) {
        return;
    }
    QMenu menu(list_);
    QAction* setReceiver = menu.addAction(QStringLiteral("Установить РПУ"));
    // The actions are tagged cmd2 and cmd1 by their command numbers; the receiver command is added
    // first, so it is the upper menu entry.
    setReceiver->setObjectName(QStringLiteral("cmd%1").arg(kSetReceiver));
    QAction* setPartition = menu.addAction(QStringLiteral("Установить Раздел"));
    setPartition->setObjectName(QStringLiteral("cmd%1").arg(kSetPartition));
    QAction* chosen = menu.exec(globalPos);
    if (chosen == setPartition) {
        // The chosen action's text becomes the value dialog's title.
        SetSelectedRows(kPartition, setPartition->text());
    } else if (chosen == setReceiver) {
        SetSelectedRows(kReceiver, setReceiver->text());
    }
}

void CFrame_Astra::SetSelectedRows(int column, const QString& title) {
    CValueDlg dialog(list_->window(), title, QString());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The typed text is reduced to its leading integer and written back as plain decimal text into
    // every selected row; it is limited to 0 to 255 only when Save reads the cells.
    const QString number = QString::number(LeadingInt(dialog.GetValue().toStdString()));
    for (int row : list_->GetSelectedRows()) {
        list_->SetText(row, column, number);
    }
    // The table is written once, after all the selected rows have been set.
    if (CanWriteBack()) {
        Save();
    }
}
