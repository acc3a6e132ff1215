/*
 * Asks which event bank to clear. accept copies the combo's index into bank_, so GetBank reads 0
 * until OK and the chosen index after it.
 */
#include "ui/ClearEventLogDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

CClearEventLogDlg::CClearEventLogDlg(QWidget* parent)
    : QDialog(parent), banks_(new QComboBox(this)) {
    setObjectName("CClearEventLogDlg");
    setWindowTitle("Очистка событий");
    banks_->setObjectName("id1023");
    // The item order sets the bank number: index 0 is working records and 1 is service records.
    banks_->addItems({"Рабочие записи", "Сервисные записи"});
    banks_->setCurrentIndex(0);
    auto* form = new QFormLayout;
    AddFormRow(form, "Банк событий", banks_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CClearEventLogDlg::accept() {
    bank_ = banks_->currentIndex();
    QDialog::accept();
}
