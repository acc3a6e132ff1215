/*
 * A form for the type and numbers of a new device object. The constructor fills the widgets from a
 * copy of Fields and shows or hides rows according to its mode. accept() lets the dialog close
 * only when Check() passes. Check() tests the visible inputs in a fixed order, stops at the first
 * failure after showing its message, and writes the results back into fields_, which the caller
 * reads with GetFields() after OK. The mode decides both which rows are visible and which checks
 * run, so a change to one needs a matching change to the other.
 */
#include "ui/CreateDeviceDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/Config.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kMaxTextLength = 255;
// Upper end of the address range 0 to 127, checked in partition and panel modes. The messages
// spell out the same bounds, so they must change with it.
constexpr int32_t kMaxAddress = 127;

// Each label gets a buddy, so its mnemonic moves focus to the field, and an object name, so it can
// be found by that name.
QLabel* MakeLabel(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CCreateDeviceDlg::CCreateDeviceDlg(Fields fields, QWidget* parent)
    : QDialog(parent),
      fields_(std::move(fields)),
      type_(new QComboBox(this)),
      numberLabel_(nullptr),
      number_(new QLineEdit(this)),
      addressLabel_(nullptr),
      address_(new QLineEdit(this)),
      master_(new QCheckBox("Мастер", this)),
      countLabel_(nullptr),
      count_(new QComboBox(this)) {
    setObjectName("CCreateDeviceDlg");
    setWindowTitle("Новое устройство");
    type_->setObjectName("id1000");
    number_->setObjectName("id1001");
    address_->setObjectName("id1002");
    master_->setObjectName("id1008");
    count_->setObjectName("id1010");
    for (QLineEdit* edit : {number_, address_}) {
        edit->setMaxLength(kMaxTextLength);
        AllowDigitsOnly(edit);
    }
    auto* typeLabel = MakeLabel("Тип устройства", "typeLabel", type_, this);
    numberLabel_ = MakeLabel("Заводской номер", "id1004", number_, this);
    addressLabel_ = MakeLabel("Адрес", "id1003", address_, this);
    countLabel_ = MakeLabel("Количество", "id1011", count_, this);

    // Names fill the combo in order, and its index is later used as an index into typeIds, so the
    // two lists must stay parallel.
    for (const std::string& name : fields_.names) {
        type_->addItem(QString::fromStdString(name));
    }
    // With no type ids there is nothing to choose: the combo is disabled and Check() refuses the
    // dialog.
    if (fields_.typeIds.empty()) {
        type_->setEnabled(false);
    } else {
        type_->setCurrentIndex(0);
    }
    // Offers 1 to maxCount; for example, maxCount 3 gives 1, 2 and 3. With 0 the combo stays empty
    // and has no current index, so outside panel mode Check() then stores a count of 0.
    for (int n = 1; n <= fields_.maxCount; ++n) {
        count_->addItem(QString::number(n));
    }
    count_->setEnabled(fields_.maxCount > 0);
    count_->setCurrentIndex(fields_.maxCount > 0 ? 0 : -1);
    count_->hide();
    number_->setText(QString::number(fields_.number));
    address_->setText(QString::number(fields_.address));
    // Every optional row starts hidden and the switch shows only what the mode needs, so
    // transmitter mode and any unknown mode show just the type and number rows. The master box is
    // shown in no mode, yet its state still round-trips through fields_.master.
    addressLabel_->hide();
    address_->hide();
    master_->hide();
    countLabel_->hide();
    switch (fields_.mode) {
        case kModePartition:
            numberLabel_->setText("Раздел");
            address_->show();
            addressLabel_->show();
            break;
        // Module mode hides the number row entirely; the label text is still set so the accessible
        // name becomes "Адрес".
        case kModeModule:
            number_->hide();
            numberLabel_->setText("Адрес");
            numberLabel_->hide();
            break;
        case kModePanel:
            numberLabel_->setText("Адрес");
            countLabel_->show();
            count_->show();
            break;
        default:
            break;
    }
    master_->setChecked(fields_.master);
    // Accessible names are copied after the switch so they take the mode's label texts, for
    // example "Раздел" for the number in partition mode.
    type_->setAccessibleName(typeLabel->text());
    number_->setAccessibleName(numberLabel_->text());
    address_->setAccessibleName(addressLabel_->text());
    count_->setAccessibleName(countLabel_->text());

    // Hidden widgets keep their grid cells but take no space, so one layout serves every mode.
    auto* grid = new QGridLayout;
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(type_, 0, 1);
    grid->addWidget(numberLabel_, 1, 0);
    grid->addWidget(number_, 1, 1);
    grid->addWidget(addressLabel_, 2, 0);
    grid->addWidget(address_, 2, 1);
    grid->addWidget(master_, 3, 1);
    grid->addWidget(countLabel_, 4, 0);
    grid->addWidget(count_, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(320);
}

bool CCreateDeviceDlg::Check() {
    const int chosen = type_->currentIndex();
    // Refuses a disabled combo, no selection (-1), and an index past typeIds, which happens when
    // names is longer than typeIds.
    if (!type_->isEnabled() || chosen < 0 || chosen >= static_cast<int>(fields_.typeIds.size())) {
        ShowMessage(this, "", "Необходимо выбрать тип устройства");
        return false;
    }
    // Master and the type id are written before the number checks, so a later refusal still leaves
    // them updated in fields_ while the dialog stays open.
    fields_.master = master_->isChecked();
    fields_.chosenTypeId = fields_.typeIds[static_cast<size_t>(chosen)];
    const QString number = number_->text();
    // An empty number is refused in transmitter, partition and panel modes; module mode lets it
    // through because its number row is hidden.
    if (number.isEmpty()) {
        switch (fields_.mode) {
            case kModeTransmitter:
                ShowMessage(this, "", "Необходимо задать идентификатор устройства");
                return false;
            case kModePartition:
                ShowMessage(this, "", "Необходимо задать раздел устройства");
                return false;
            case kModePanel:
                ShowMessage(this, "", "Необходимо задать адрес устройства");
                return false;
            default:
                break;
        }
    }
    // A panel's start address beyond 32 bits is refused below as an address out of range.
    if (fields_.mode != kModePanel &&
        !CheckNumberFits(
            this, number_,
            QString("Идентификатор устройства не может быть больше %1").arg(kLargestFieldNumber))) {
        return false;
    }
    fields_.number = LeadingInt(number.toStdString());
    // Together with the panel check below, this keeps a panel's start address within 0 to 127.
    if (fields_.number < 0) {
        ShowMessage(this, "", "Идентификатор устройства не может быть меньше 0");
        return false;
    }
    // Only partition mode reads the address edit; in every other mode fields_.address keeps the
    // value the caller gave.
    if (fields_.mode == kModePartition) {
        if (address_->text().isEmpty()) {
            ShowMessage(this, "", "Необходимо задать адрес/раздел устройства");
            return false;
        }
        fields_.address = LeadingInt(address_->text().toStdString());
        if (fields_.address < 0 || fields_.address > kMaxAddress) {
            ShowMessage(this, "", "Адрес устройства должен быть в пределах от 0 до 127");
            return false;
        }
    }
    if (fields_.mode == kModePanel) {
        // For example, a start address of 128 is refused and 127 passes.
        if (fields_.number > kMaxAddress) {
            ShowMessage(this, "", "Адрес устройства должен быть в пределах от 0 до 127");
            return false;
        }
        // Panel mode needs a count to be offered, so with maxCount 0 the dialog cannot be
        // accepted.
        if (fields_.maxCount == 0) {
            ShowMessage(this, "", "Количество устройств на интерфейсе не может быть больше 16");
            return false;
        }
    }
    // The combo's index is zero-based, so index 2 (showing "3") gives a count of 3.
    fields_.count = count_->currentIndex() + 1;
    return true;
}

// Qt calls accept() for OK. When Check() fails, the dialog stays open and keeps the user's input.
void CCreateDeviceDlg::accept() {
    if (Check()) {
        QDialog::accept();
    }
}
