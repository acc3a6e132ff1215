#pragma once

#include <QDialogButtonBox>

class QDialog;

// The buttons "OK" (control 1, the default) and "Отмена" (control 2) of a small modal dialog,
// bound to its accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
