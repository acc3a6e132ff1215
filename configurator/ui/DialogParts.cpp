/*
 * Builds the small pieces the program's dialogs share: labelled form rows, the OK and "Отмена"
 * button box, validators that limit edits to digits, and a check that a digits-only number fits in
 * 32 bits.
 */
#include "ui/DialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Config.h"
#include "ui/MessageBoxes.h"

namespace {

// The label becomes a child of the control's parent and the control's buddy, and the control takes
// the same text as its accessible name, so assistive tools announce the control by its label.
QLabel* MakeBuddyLabel(const QString& label, QWidget* control) {
    auto* text = new QLabel(label, control->parentWidget());
    text->setBuddy(control);
    control->setAccessibleName(label);
    return text;
}

}  // namespace

void AddFormRow(QFormLayout* form, const QString& label, QWidget* control) {
    form->addRow(MakeBuddyLabel(label, control), control);
}

// The label is still the buddy of `control`, but the row holds the layout `row` in place of the
// control alone.
void AddFormRow(QFormLayout* form, const QString& label, QWidget* control, QLayout* row) {
    form->addRow(MakeBuddyLabel(label, control), row);
}

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void AllowDigitsOnly(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
}

void AllowSignedDigitsOnly(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), edit));
}

bool CheckNumberFits(QDialog* dialog, QLineEdit* edit, const QString& refusal) {
    // A number at most kLargestFieldNumber returns true with no message; one above it, such as
    // 2147483648, goes on to the refusal below.
    if (LeadingInt64(edit->text().toStdString()) <= kLargestFieldNumber) {
        return true;
    }
    ShowMessage(dialog, "", refusal);
    edit->setFocus();
    edit->selectAll();
    return false;
}
