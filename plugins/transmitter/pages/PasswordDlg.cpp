/*
 * Implements the new-password dialog and a helper that shows it modally on the GUI thread. The
 * constructor places a single password edit above OK and Cancel buttons. accept refuses an empty
 * text with a message; otherwise it stores the text before closing, so GetPassword holds a value
 * only after a successful OK.
 */
#include "transmitter/pages/PasswordDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "plugin_framework/GuiThread.h"
#include "plugin_framework/PageMessages.h"
#include "plugin_framework/DialogButtons.h"
#include "transmitter/pages/PageForms.h"

namespace {

constexpr int kMaxTextLength = 255;

}  // namespace

CPasswordDlg::CPasswordDlg(QWidget* owner) : QDialog(owner), edit_(new QLineEdit(this)) {
    setObjectName("CPasswordDlg");
    setWindowTitle(QStringLiteral("Новый пароль"));
    // 186 by 46 dialog units, converted to pixels with the dialog's font.
    SetMinimumDialogSize(this, 186, 46);
    edit_->setObjectName("id1010");
    edit_->setAccessibleName(windowTitle());
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(kMaxTextLength);
    // password_ is still empty at this point, so the edit always starts empty.
    edit_->setText(password_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CPasswordDlg::accept() {
    const QString entered = edit_->text();
    // Returning without calling QDialog::accept keeps the dialog open for another try.
    if (entered.isEmpty()) {
        ShowPageMessage(this, QStringLiteral("Введите пароль!"), QString(), QMessageBox::Ok,
                        QMessageBox::NoIcon);
        return;
    }
    password_ = entered;
    QDialog::accept();
}

std::optional<std::string> AskNewPasswordOnGuiThread() {
    std::optional<std::string> password;
    // password is captured by reference. The dialog lives on the stack inside the lambda, so its
    // text is copied out as UTF-8 through toStdString before the dialog is destroyed.
    RunOnGuiThread([&password] {
        CPasswordDlg dialog(QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted) {
            password = dialog.GetPassword().toStdString();
        }
    });
    return password;
}
