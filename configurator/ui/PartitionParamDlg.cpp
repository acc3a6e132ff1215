/*
 * Edits a partition's name in a one-row form, up to 255 characters. name_ keeps the name it was
 * given until OK, when accept copies the edit's text into it. After Cancel, GetName still returns
 * the original name.
 */
#include "ui/PartitionParamDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

namespace {

constexpr int kMaxNameLength = 255;

}  // namespace

CPartitionParamDlg::CPartitionParamDlg(const QString& name, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), name_(name) {
    setObjectName("CPartitionParamDlg");
    setWindowTitle("Параметры");
    edit_->setObjectName("id1021");
    edit_->setMaxLength(kMaxNameLength);
    edit_->setText(name);
    auto* form = new QFormLayout;
    AddFormRow(form, "Имя объекта", edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(300);
}

void CPartitionParamDlg::accept() {
    name_ = edit_->text();
    QDialog::accept();
}
