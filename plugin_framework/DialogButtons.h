#pragma once

#include <QDialogButtonBox>

class QDialog;

// The buttons "OK" (control 1, the default) and "Отмена" (control 2) of a small modal dialog,
// bound to its accept and reject. Shared by the dialogs of the pages of every family.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
