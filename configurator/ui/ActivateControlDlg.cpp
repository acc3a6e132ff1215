/*
 * Edits a control output number as digits-only text. accept copies the text into output_ only once
 * CheckNumberFits allows it, so after Cancel output_ still holds the constructor's value.
 */
#include "ui/ActivateControlDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

CActivateControlDlg::CActivateControlDlg(const QString& output, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), output_(output) {
    setObjectName("CActivateControlDlg");
    setWindowTitle("Управление");
    edit_->setObjectName("id1024");
    AllowDigitsOnly(edit_);
    edit_->setText(output);
    auto* form = new QFormLayout;
    AddFormRow(form, "Выход управления", edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CActivateControlDlg::accept() {
    // On a refused number the dialog stays open and output_ keeps its earlier text.
    if (!CheckNumberFits(
            this, edit_,
            QString("Номер выхода управления не может быть больше %1").arg(kLargestFieldNumber))) {
        return;
    }
    output_ = edit_->text();
    QDialog::accept();
}
