/*
 * Asks for a serial number in a digits-only edit that holds at most 255 characters. OK closes the
 * dialog only when CheckNumberFits accepts the text, and GetNumber then returns it as typed.
 */
#include "ui/NumberDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

namespace {

constexpr int kMaxNumberLength = 255;

}  // namespace

CNumberDlg::CNumberDlg(const QString& number, QWidget* parent)
    : QDialog(parent), number_(new QLineEdit(number, this)) {
    setObjectName("CNumberDlg");
    setWindowTitle("Серийный номер");
    number_->setObjectName("id1027");
    number_->setAccessibleName("Серийный номер");
    number_->setMaxLength(kMaxNumberLength);
    AllowDigitsOnly(number_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(number_);
    layout->addWidget(MakeOkCancelButtons(this));
    number_->setFocus();
}

QString CNumberDlg::GetNumber() const {
    return number_->text();
}

// When the check fails, the dialog stays open. The message names kLargestFieldNumber as the limit.
void CNumberDlg::accept() {
    if (CheckNumberFits(
            this, number_,
            QString("Серийный номер не может быть больше %1").arg(kLargestFieldNumber))) {
        QDialog::accept();
    }
}
