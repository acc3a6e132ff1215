#pragma once

#include <QString>
#include <cstdint>

class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLayout;
class QLineEdit;
class QWidget;

// Pieces the program's dialogs share.

// Adds a row of a label and its control; the label is the control's buddy, so that the label's
// text names the control.
void AddFormRow(QFormLayout* form, const QString& label, QWidget* control);
// The same where the control shares its row with others (an edit and its button "..."), laid
// out by `row`.
void AddFormRow(QFormLayout* form, const QString& label, QWidget* control, QLayout* row);
// The buttons OK and "Отмена" of a dialog, wired to accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
// Lets an edit take digits only, so that a text like "12abc" can never be read as a number.
void AllowDigitsOnly(QLineEdit* edit);
// The same for a signed number: digits after at most one leading minus.
void AllowSignedDigitsOnly(QLineEdit* edit);
// The largest number a digits-only edit may hold: the program keeps its numbers in 32 bits.
inline constexpr int32_t kLargestFieldNumber = 2147483647;
// Whether the number of a digits-only edit fits in 32 bits. When it does not, the user is told
// `refusal` (a message box with an empty caption) and the edit gets the focus with its text
// selected, so that a long number is never silently read as another one.
bool CheckNumberFits(QDialog* dialog, QLineEdit* edit, const QString& refusal);
