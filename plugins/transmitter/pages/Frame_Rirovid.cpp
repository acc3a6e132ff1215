/*
 * Edits two grids of partition numbers, each backed by its own device table: a 16-row local table
 * (5633) and a one-row global table (5634), both with 16 partition columns. MakeTable builds
 * either grid and ties its edit-end signal to SaveTable for that grid's parameter only. Load
 * refills both grids, mapping the cells row by row onto each flat item list.
 */
#include "transmitter/pages/Frame_Rirovid.h"

#include <QLabel>
#include <QVBoxLayout>
#include <climits>
#include <vector>

#include "base/Config.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/PageForms.h"
#include "transmitter/pages/TableCells.h"
#include "widgets/EditableList.h"

namespace {

constexpr int32_t kLocalTable = 5633;
constexpr int32_t kGlobalTable = 5634;
constexpr int kPartitions = 16;
constexpr int kExpanders = 16;
constexpr int64_t kHighestPartition = 255;
// Item written for a blank cell; Load shows any negative item as blank.
const std::string kEmptyCell = "-1";
constexpr int kCellPadding = 16;

}  // namespace

CFrame_Rirovid::CFrame_Rirovid(std::string caption, std::string helpText, RirovidLayout layout)
    : CDeviceView(std::move(caption), std::move(helpText)), layout_(layout) {}

QWidget* CFrame_Rirovid::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_Rirovid");
    OnInitDialog(page);
    return page;
}

void CFrame_Rirovid::OnInitDialog(QWidget* page) {
    SetMinimumDialogSize(page, 252, 155);
    global_ = MakeTable(page, layout_.globalListId, QStringLiteral("Раздел Стрелец"),
                        {QStringLiteral("Раздел Ирвак")}, kGlobalTable);
    QStringList expanders;
    for (int expander = 0; expander < kExpanders; ++expander) {
        expanders.append(QStringLiteral("РР%1").arg(expander));
    }
    local_ = MakeTable(page, layout_.localListId, QStringLiteral("РРОП \\ Раздел"), expanders,
                       kLocalTable);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(MakeLabel(QStringLiteral("Глобальные разделы"), global_, page));
    layout->addWidget(global_, 30);
    layout->addWidget(MakeLabel(QStringLiteral("Локальные разделы"), local_, page));
    layout->addWidget(local_, 82);
}

CEditableList* CFrame_Rirovid::MakeTable(QWidget* page, int control, const QString& corner,
                                         const QStringList& rows, int32_t parameter) {
    auto* list = new CEditableList(page);
    list->setObjectName(QStringLiteral("id%1").arg(control));
    // The first column holds the row titles, and its width is fitted to the longest title or the
    // corner text.
    list->AddColumn(corner, FitColumnWidth(list, 100, rows + QStringList{corner}, kCellPadding));
    for (int partition = 1; partition <= kPartitions; ++partition) {
        list->AddColumn(QString::number(partition), 30, EListCell::Text);
    }
    for (const QString& row : rows) {
        list->AddRow(row);
    }
    // Partition columns take digits only; the 255 limit is applied when SaveTable reads the cells.
    RestrictColumns(*list, 1, "[0-9]*");
    QObject::connect(list, &CEditableList::EditEnded, list,
                     [this, list, parameter](int, int, int endingKey) {
                         // Escape drops the edit: nothing changed.
                         if (endingKey != kEndingKeyEscape && CanWriteBack()) {
                             SaveTable(*list, parameter);
                         }
                     });
    return list;
}

void CFrame_Rirovid::Load() {
    // Open editors are closed before the cells are overwritten.
    local_->DestroyListEditors();
    global_->DestroyListEditors();
    LoadTable(*local_, kLocalTable);
    LoadTable(*global_, kGlobalTable);
}

void CFrame_Rirovid::LoadTable(CEditableList& list, int32_t parameter) {
    const std::vector<std::string> items = GetDevice()->GetParameterTable(parameter);
    for (int row = 0; row < list.GetRowCount(); ++row) {
        for (int column = 1; column <= kPartitions; ++column) {
            // Row-major index: row 2, column 5 of the local table reads item 2 * 16 + 4 = 36.
            const size_t index = static_cast<size_t>(row * kPartitions + column - 1);
            QString cell;
            // Missing items from a short table and negative items both leave the cell blank.
            if (index < items.size() && LeadingInt(items[index]) >= 0) {
                cell = QString::number(LeadingInt(items[index]));
            }
            list.SetText(row, column, cell);
        }
    }
}

void CFrame_Rirovid::SaveTable(CEditableList& list, int32_t parameter) {
    std::vector<std::string> items;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        for (int column = 1; column <= kPartitions; ++column) {
            // Every cell is written, so the saved list always has 16 items per row: 16 for the
            // global table and 256 for the local one.
            if (list.GetText(row, column).isEmpty()) {
                items.push_back(kEmptyCell);
            } else {
                // Typed numbers are limited to the range INT32_MIN to 255 by ReadLimitedCell
                // before they are written.
                items.push_back(std::to_string(
                    ReadLimitedCell(list, row, column, INT32_MIN, kHighestPartition)));
            }
        }
    }
    GetDevice()->SetParameterTable(parameter, items, true);
}
