/*
 * Builds the dialog that edits one text value. The edit starts with the given value and takes at
 * most 255 characters. Only accept copies the edit's text into the stored value, so a cancelled
 * dialog returns the value it opened with.
 */
#include "transmitter/pages/ValueDlg.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "plugin_framework/DialogButtons.h"
#include "transmitter/pages/PageForms.h"

namespace {

constexpr int kMaxTextLength = 255;

}  // namespace

CValueDlg::CValueDlg(QWidget* owner, const QString& title, const QString& value)
    : QDialog(owner), value_(value), edit_(new QLineEdit(this)) {
    setObjectName("CValueDlg");
    setWindowTitle(title.isEmpty() ? QStringLiteral("Установить ...") : title);
    SetMinimumDialogSize(this, 202, 60);
    edit_->setObjectName("id1011");
    // This is read after setWindowTitle, so an empty title gives the edit the default caption as
    // its name.
    edit_->setAccessibleName(windowTitle());
    edit_->setMaxLength(kMaxTextLength);
    edit_->setText(value_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(MakeOkCancelButtons(this));
    edit_->setFocus();
}

void CValueDlg::accept() {
    value_ = edit_->text();
    QDialog::accept();
}
