#pragma once

#include <QDialog>

class QLineEdit;

// "Параметры" of a transmitter: its name, phone number and connection password. The password is
// shown as dots unless "Показать пароль" is checked.
class CDeviceParamDlg : public QDialog {
public:
    struct Fields {
        QString name;
        QString phoneNumber;
        QString password;
    };

    CDeviceParamDlg(Fields fields, QWidget* parent);

    const Fields& GetFields() const { return fields_; }

    void accept() override;

private:
    QLineEdit* name_;
    QLineEdit* phone_;
    QLineEdit* password_;
    Fields fields_;
};
