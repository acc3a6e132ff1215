/*
 * Lists the control outputs that the bus reports through QueryOutputs, one row each. A row shows
 * the owner's name from QueryDeviceName, or its address when there is no record, along with the
 * output's name and its index from GetOutputIndex. Each row's data packs the owner's address and
 * output number, and later commands unpack that data instead of keeping the records. A right click
 * opens a menu. After the menu's and the dialog's event loops, StillShows rechecks that the page
 * still shows the same row before SetOutputIndex stores the index and that one cell is redrawn.
 */
#include "panel/pages/BusPage.h"

#include <QMenu>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "panel/devices/ModuleDevices.h"
#include "panel/pages/IndexDlg.h"

namespace panel::bus {

namespace {

constexpr int kOutputList = 1011;
// The indexes offered run from 1 up to this value; 0 means no index.
constexpr int kLastIndex = 32;
enum { kNumberColumn, kDeviceColumn, kOutputColumn, kIndexColumn };

// A row's item data: the owner's address and the output number.
qint64 RowData(int address, int output) {
    // Owner address 3 and output 2 give 3 * 65536 + 2 = 196610, and AddressOf and OutputOf undo
    // this while the output stays in 0..65535.
    return static_cast<qint64>(address) * 65536 + output;
}
int AddressOf(qint64 data) {
    return static_cast<int>(data / 65536);
}
int OutputOf(qint64 data) {
    return static_cast<int>(data % 65536);
}

// A zero-terminated text of a fixed-size field, which may also fill the field.
QString FieldText(const char* field, size_t size) {
    // strnlen stops at size, so a name that fills the whole field with no terminator is still read
    // only to the field's end.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

QString IndexText(int index) {
    // Zero and below show the not-set text.
    return index > 0 ? QString::number(index) : QStringLiteral("Не задан");
}

}  // namespace

CFrame_Common::CFrame_Common() : CPanelPage("CFrame_Common", "Общие параметры", {}) {}

QWidget* CFrame_Common::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    list_ = MakeNamedList(kOutputList, QStringLiteral("Выходы управления"), page);
    list_->AddColumn(QStringLiteral("№"), 40);
    list_->AddColumn(QStringLiteral("Устройство"), 220);
    list_->AddColumn(QStringLiteral("Выход"), 160);
    list_->AddColumn(QStringLiteral("Индекс"), 100);
    QObject::connect(list_, &CEditableList::RowRightClicked, page,
                     [this](int row, const QPoint& at) { OnRowRightClicked(row, at); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list_);
    return page;
}

CDevice_BUS_Control* CFrame_Common::Bus() const {
    // Returns null when the page's device is not a CDevice_BUS_Control.
    return dynamic_cast<CDevice_BUS_Control*>(GetDevice());
}

void CFrame_Common::Load() {
    // The list is cleared first, so when the bus is missing or the query fails the list is left
    // empty.
    list_->DeleteAllRows();
    CDevice_BUS_Control* bus = Bus();
    std::vector<ControlOutputRecord> outputs;
    if (bus == nullptr || !bus->QueryOutputs(outputs)) {
        return;
    }
    int number = 1;
    for (const ControlOutputRecord& output : outputs) {
        // Rows are numbered from 1 and carry the packed address and output.
        const int row = list_->AddRow(QString::number(number++),
                                      RowData(output.ownerAddress, output.outputNumber));
        // the owner's device record opens with its type id, which names it
        DeviceRecord owner{};
        // When the host gives no record for the owner's object, the row names the owner by its
        // address.
        list_->SetText(row, kDeviceColumn,
                       bus->QueryDeviceName(output.ownerObjectId, owner)
                           ? FieldText(owner.typeId, sizeof owner.typeId)
                           : QStringLiteral("Адрес %1").arg(output.ownerAddress));
        list_->SetText(row, kOutputColumn, FieldText(output.name, sizeof output.name));
        list_->SetText(row, kIndexColumn,
                       IndexText(bus->GetOutputIndex(output.ownerAddress, output.outputNumber)));
    }
}

void CFrame_Common::OnRowRightClicked(int row, const QPoint& globalPos) {
    // Clicks outside the rows, or while the page cannot write back, open no menu.
    if (!CanWriteBack() || Bus() == nullptr || row < 0 || row >= list_->GetRowCount()) {
        return;
    }
    // Taken before the menu runs, so the later commands can tell whether the row still holds this
    // output.
    const OutputRow output{GetDevice(), row, list_->GetRowData(row)};
    QMenu menu(list_);
    QAction* setIndex = menu.addAction(QStringLiteral("Задать индекс"));
    setIndex->setObjectName(QStringLiteral("cmdSetIndex"));
    QAction* clear = menu.addAction(QStringLiteral("Очистить"));
    clear->setObjectName(QStringLiteral("cmdClearIndex"));
    QAction* chosen = menu.exec(globalPos);
    if (chosen == setIndex) {
        ChooseIndex(output);
    } else if (chosen == clear) {
        StoreIndex(output, 0);
    }
}

// Offers "Не задан", the output's own index and every index that no output has yet.
void CFrame_Common::ChooseIndex(const OutputRow& output) {
    if (!StillShows(output)) {
        return;
    }
    // The output's own index stays selectable: if this output holds 7 and another holds 5, then 7
    // is offered and 5 is not.
    const int current = Bus()->GetOutputIndex(AddressOf(output.data), OutputOf(output.data));
    std::vector<int> selectable;
    for (int index = 1; index <= kLastIndex; ++index) {
        if (index == current || !Bus()->IsIndexUsed(index)) {
            selectable.push_back(index);
        }
    }
    CIndexDlg dialog(list_->window(), current, selectable);
    // A cancelled dialog stores nothing.
    if (dialog.exec() == QDialog::Accepted) {
        StoreIndex(output, dialog.GetIndex());
    }
}

// The menu and the dialog run event loops, in which the page may have been reloaded or given
// another object.
bool CFrame_Common::StillShows(const OutputRow& output) const {
    // Besides the same device, the row must still exist and still hold the same packed address and
    // output.
    return CanWriteBack() && GetDevice() == output.device && output.row < list_->GetRowCount() &&
           list_->GetRowData(output.row) == output.data;
}

void CFrame_Common::StoreIndex(const OutputRow& output, int index) {
    if (!StillShows(output)) {
        return;
    }
    Bus()->SetOutputIndex(AddressOf(output.data), OutputOf(output.data), index);
    // Only this cell is redrawn; the list is not reloaded.
    list_->SetText(output.row, kIndexColumn, IndexText(index));
}

}  // namespace panel::bus
