/*
 * Runs two pages for the radio-system converter, each a CEditableList whose row data holds a
 * number. The number is a partition on the partitions page and a parameter id on the outputs page.
 * Load fills the rows from the device, and edits come back through EditEnded and are written as
 * text parameters. The partitions page keeps every checked number as one list in parameter 257,
 * while each output row has its own parameter, starting at 513.
 */
#include "panel/pages/ConverterPages.h"

#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "panel/codecs/ListValue.h"
#include "panel/codecs/PartitionList.h"
#include "panel/devices/ModuleDevices.h"
#include "panel/pages/HelpTexts.h"
#include "plugin_framework/Device.h"

namespace panel::rirovid {

namespace {

constexpr int kPartitionList = 1011;
constexpr int kOutputList = 1013;
constexpr int kPartitionListParameter = 257;
constexpr int kFirstOutputParameter = 513;
// The partition the radio system links with its partition 0; the rows after it offer 2 to 16.
constexpr int kLinkedPartition = 250;
constexpr int kLastPartition = 16;
// Column indexes of the two lists, matching the order in which AddColumn is called.
enum { kPartitionColumn, kStatusColumn };
enum { kOutputColumn, kRemoteColumn };

QWidget* PageWithList(QWidget* page, CEditableList* list) {
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list);
    return page;
}

bool Contains(const std::vector<int32_t>& numbers, int32_t number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

}  // namespace

CFrame_Common::CFrame_Common()
    : CPanelPage("CFrame_Common", "Общие параметры", PartitionsPageHelp()) {}

QWidget* CFrame_Common::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    list_ = MakeNamedList(kPartitionList, QStringLiteral("Доступные разделы"), page);
    // The linked partition takes row 0 with data 250, and rows 1 to 15 carry 2 to 16, so the row
    // data is not sorted.
    const QString linked = QStringLiteral("Раздел 1 (связанный с разделом 0 СПИ)");
    // 240 pixels, or wider when the font needs it for the longest row and its box
    const int boxAndMargins = 40;
    // FittingWidth sizes the column for the linked row's text plus 40 pixels for the box and
    // margins, and never makes it narrower than 240.
    list_->AddColumn(QStringLiteral("Доступные разделы"),
                     FittingWidth(list_, 240, {linked}, boxAndMargins), EListCell::Check);
    list_->AddColumn(QStringLiteral("Статус"), 140);
    list_->AddRow(linked, kLinkedPartition);
    for (int number = 2; number <= kLastPartition; ++number) {
        list_->AddRow(QStringLiteral("Раздел %1").arg(number), number);
    }
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int) { OnCheckChanged(row, column); });
    return PageWithList(page, list_);
}

// Shows the own and the busy numbers. Nothing is stored here: the list stays as the user or
// the device left it, even when its order differs from the rows'.
void CFrame_Common::Load() {
    const std::vector<int32_t> own =
        ParsePartitionList(GetDevice()->GetParameterText(kPartitionListParameter));
    std::vector<int32_t> busy;
    // For a device that is not a CDevice_EXT_Rirovid, busy stays empty and every row keeps its
    // box.
    if (auto* converter = dynamic_cast<const CDevice_EXT_Rirovid*>(GetDevice())) {
        converter->QueryBusyPartitions(busy);
    }
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        const auto number = static_cast<int32_t>(list_->GetRowData(row));
        const bool taken = Contains(busy, number);
        // A busy row loses its box and is shown unchecked even when parameter 257 lists it. The
        // next box change therefore writes the list without that number.
        list_->SetCellEditor(row, kPartitionColumn, taken ? EListCell::None : EListCell::Check);
        list_->SetText(row, kStatusColumn, taken ? QStringLiteral("Занят") : QString());
        list_->SetChecked(row, kPartitionColumn, !taken && Contains(own, number));
    }
}

// A box the user changed: the list becomes the checked numbers in row order.
void CFrame_Common::OnCheckChanged(int row, int column) {
    // Edits to the status column, or ones reported with a negative row, write nothing.
    if (!CanWriteBack() || column != kPartitionColumn || row < 0) {
        return;
    }
    std::vector<int32_t> checked;
    // Collects every checked row, not just the edited one. Checking rows 0 and 2 writes the list
    // [250, 3], in row order.
    for (int k = 0; k < list_->GetRowCount(); ++k) {
        if (list_->IsChecked(k, kPartitionColumn)) {
            checked.push_back(static_cast<int32_t>(list_->GetRowData(k)));
        }
    }
    WriteParameterText(kPartitionListParameter, FormatPartitionList(checked));
}

CFrame_Control::CFrame_Control()
    : CPanelPage("CFrame_Control", "Выходы управления", OutputsPageHelp()) {}

QWidget* CFrame_Control::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    list_ = MakeNamedList(kOutputList, QStringLiteral("Выходы управления"), page);
    list_->AddColumn(QStringLiteral("Выход"), 50);
    list_->AddColumn(QStringLiteral("Удаленное управление"), 160, EListCell::Check);
    const char* const outputs[] = {"Р1", "Р2", "Р3", "СО", "ЗО"};
    // The five outputs get parameters 513 to 517, in the order of the outputs array.
    int parameter = kFirstOutputParameter;
    for (const char* output : outputs) {
        list_->AddRow(QString::fromUtf8(output), parameter++);
    }
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int key) { OnCellChanged(row, column, key); });
    return PageWithList(page, list_);
}

void CFrame_Control::Load() {
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        const auto parameter = static_cast<int>(list_->GetRowData(row));
        // Only the first item of the stored list is read, defaulting to 0, and any non-zero value
        // ticks the box.
        list_->SetChecked(row, kRemoteColumn,
                          GetListItemInt(GetDevice()->GetParameterText(parameter), 0) != 0);
    }
}

void CFrame_Control::OnCellChanged(int row, int column, int endingKey) {
    // Escape cancels the edit, and only the remote column is stored.
    if (!CanWriteBack() || column != kRemoteColumn || endingKey == kEndingKeyEscape) {
        return;
    }
    const int remote = list_->IsChecked(row, kRemoteColumn) ? 1 : 0;
    // Replaces the whole parameter text with "1;" or "0;", so the stored list ends up holding just
    // that one item.
    WriteParameterText(static_cast<int>(list_->GetRowData(row)), std::to_string(remote) + ";");
}

}  // namespace panel::rirovid
