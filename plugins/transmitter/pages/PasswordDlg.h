#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QLineEdit;

// The dialog "Новый пароль" that asks for the new connection password while the password block
// is built: edit 1010 (shown as dots), "OK" and "Отмена". "OK" with an empty edit says
// "Введите пароль!" and keeps the dialog open.
class CPasswordDlg : public QDialog {
public:
    explicit CPasswordDlg(QWidget* owner);

    const QString& GetPassword() const { return password_; }
    QLineEdit* GetEdit() const { return edit_; }

    void accept() override;

private:
    QString password_;
    QLineEdit* edit_;
};

// Asks the user for a new connection password on the GUI thread, from whichever thread the
// block is built on; the dialog is owned by the window active at that moment. Nothing when the
// user cancels or no GUI application runs.
std::optional<std::string> AskNewPasswordOnGuiThread();
