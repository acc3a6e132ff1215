/*
 * Edits a transmitter's name, phone number and password in three line edits, prefilled from the
 * Fields given to the constructor. The password edit hides its text until the check box is ticked,
 * and unticking hides it again. Only accept copies the edits back into fields_, so after a cancel
 * GetFields still returns the values that were passed in.
 */
#include "ui/DeviceParamDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

CDeviceParamDlg::CDeviceParamDlg(Fields fields, QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(this)),
      phone_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      fields_(std::move(fields)) {
    setObjectName("CDeviceParamDlg");
    setWindowTitle("Параметры");
    name_->setObjectName("id1021");
    phone_->setObjectName("id1012");
    password_->setObjectName("id1030");
    password_->setEchoMode(QLineEdit::Password);
    name_->setText(fields_.name);
    phone_->setText(fields_.phoneNumber);
    password_->setText(fields_.password);
    auto* show = new QCheckBox("Показать пароль", this);
    show->setObjectName("showPassword");
    connect(show, &QCheckBox::toggled, this, [this](bool shown) {
        password_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto* form = new QFormLayout;
    AddFormRow(form, "Имя объекта", name_);
    AddFormRow(form, "Номер телефона основной сети", phone_);
    AddFormRow(form, "Пароль на связь", password_);
    form->addRow(QString(), show);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(380);
}

void CDeviceParamDlg::accept() {
    // The order follows Fields: name, phone number, password.
    fields_ = {name_->text(), phone_->text(), password_->text()};
    QDialog::accept();
}
