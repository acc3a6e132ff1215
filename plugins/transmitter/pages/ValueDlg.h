#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The dialog "Установить ..." that edits one text value (edit 1011, "OK", "Отмена"). A non-empty
// title replaces the window title; "Отмена" leaves the value as it was.
class CValueDlg : public QDialog {
public:
    CValueDlg(QWidget* owner, const QString& title, const QString& value);

    const QString& GetValue() const { return value_; }
    QLineEdit* GetEdit() const { return edit_; }

    void accept() override;

private:
    QString value_;
    QLineEdit* edit_;
};
