#pragma once

#include <QDialog>

class QLineEdit;

// "Серийный номер": the serial number of the control panel a firmware upload goes to. The edit
// takes digits only.
class CNumberDlg : public QDialog {
public:
    explicit CNumberDlg(const QString& number, QWidget* parent = nullptr);

    // The number as typed, after OK.
    QString GetNumber() const;

    // A number beyond 32 bits is refused with a message.
    void accept() override;

private:
    QLineEdit* number_;
};
