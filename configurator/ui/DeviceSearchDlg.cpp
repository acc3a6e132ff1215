/*
 * Lets the user pick a transmitter from records added through AddRecord before the dialog is
 * shown; showing the dialog fills the list. Typing in either filter field clears the other field
 * and refills the list. The clearing_ flag stops the two handlers from calling each other without
 * end. Each row keeps its record's index, and Choose stores that index in chosen_ on a
 * double-click or on the Ok button, then closes the dialog as accepted.
 */
#include "ui/DeviceSearchDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Config.h"
#include "ui/DialogParts.h"
#include "ui/ListColumns.h"

namespace {

constexpr int kMaxFilterLength = 255;
constexpr int kRecordRole = Qt::UserRole;

}  // namespace

CDeviceSearchDlg::CDeviceSearchDlg(QWidget* parent)
    : QDialog(parent),
      serial_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      list_(new QTreeWidget(this)) {
    setObjectName("CDeviceSearchDlg");
    setWindowTitle("Поиск устройства");
    serial_->setObjectName("id1027");
    serial_->setMaxLength(kMaxFilterLength);
    AllowDigitsOnly(serial_);
    name_->setObjectName("id1021");
    name_->setMaxLength(kMaxFilterLength);
    list_->setObjectName("id1028");
    list_->setAccessibleName("Передатчики");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    SetListColumns(list_, {{"Номер", 80}, {"Имя", 200}});
    // Grid lines between the cells.
    list_->setStyleSheet(
        "QTreeView::item { border-right: 1px solid palette(mid); "
        "border-bottom: 1px solid palette(mid); }");

    auto* form = new QFormLayout;
    AddFormRow(form, "Серийный номер", serial_);
    AddFormRow(form, "Имя", name_);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText("Перейти");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(320, 360);

    connect(serial_, &QLineEdit::textChanged, this, &CDeviceSearchDlg::OnSerialChanged);
    connect(name_, &QLineEdit::textChanged, this, &CDeviceSearchDlg::OnNameChanged);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { Choose(row); });
}

void CDeviceSearchDlg::AddRecord(int32_t deviceId, const std::string& name) {
    records_.push_back(MakeSearchRecord(deviceId, name));
}

void CDeviceSearchDlg::showEvent(QShowEvent* event) {
    // The minimum size is the size the dialog opens with.
    setMinimumSize(size());
    Fill();
    QDialog::showEvent(event);
}

void CDeviceSearchDlg::Fill() {
    list_->clear();
    QList<QTreeWidgetItem*> rows;
    for (size_t index : FilterSearchRecords(records_, serialFilter_, nameFilter_)) {
        const SearchRecord& record = records_[index];
        auto* row = new QTreeWidgetItem;
        // The number is right-aligned in six places, so 42 becomes four spaces followed by 42 and
        // the numbers line up.
        row->setText(0, QString("%1").arg(record.deviceId, 6));
        row->setText(1, QString::fromStdString(record.name));
        // The row stores the record's index into records_, not its DeviceID.
        row->setData(0, kRecordRole, static_cast<int>(index));
        rows.append(row);
    }
    list_->addTopLevelItems(rows);
}

void CDeviceSearchDlg::OnSerialChanged(const QString& text) {
    serialFilter_ = LeadingInt(text.toStdString());
    if (!clearing_) {
        clearing_ = true;
        // Clearing the name runs OnNameChanged with clearing_ set. That empties nameFilter_ and
        // refills the list without clearing this field back. The list is then filled again below
        // with both filters current.
        name_->clear();  // its own handler empties the name filter
        clearing_ = false;
    }
    Fill();
}

void CDeviceSearchDlg::OnNameChanged(const QString& text) {
    nameFilter_ = text.toStdString();
    if (!clearing_) {
        clearing_ = true;
        serial_->clear();  // its own handler empties the serial filter
        clearing_ = false;
    }
    Fill();
}

void CDeviceSearchDlg::Choose(QTreeWidgetItem* row) {
    if (row == nullptr) {
        return;
    }
    // chosen_ receives an index into records_, not a DeviceID.
    chosen_ = row->data(0, kRecordRole).toInt();
    QDialog::accept();
}

void CDeviceSearchDlg::accept() {
    // "Перейти" without a selected row does nothing.
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty()) {
        // Selection is single, so the first selected row is the only one.
        Choose(selected.front());
    }
}
