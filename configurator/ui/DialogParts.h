#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QWidget;

// Pieces the program's dialogs share.

// Adds a row of a label and its control; the label is the control's buddy, so that the label's
// text names the control.
void AddFormRow(QFormLayout* form, const QString& label, QWidget* control);
// The buttons OK and "Отмена" of a dialog, wired to accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
// Lets an edit take digits only, so that a text like "12abc" can never be read as a number.
void AllowDigitsOnly(QLineEdit* edit);
