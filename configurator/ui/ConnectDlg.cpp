/*
 * Collects the station server's host, port, user, password and version, starting from the given
 * Values. accept refuses OK while no version is chosen or the port does not fit. GetValues reads
 * every widget back as plain text.
 */
#include "ui/ConnectDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"
#include "ui/ServerVersions.h"

CConnectDlg::CConnectDlg(const Values& values, const QStringList& versions, QWidget* parent)
    : QDialog(parent),
      host_(new QLineEdit(values.host, this)),
      port_(new QLineEdit(values.port, this)),
      user_(new QLineEdit(values.user, this)),
      password_(new QLineEdit(values.password, this)),
      version_(new QComboBox(this)) {
    setObjectName("CConnectDlg");
    setWindowTitle("Соединение с сервером");
    host_->setObjectName("id1012");
    port_->setObjectName("id1013");
    AllowDigitsOnly(port_);
    user_->setObjectName("id1014");
    password_->setObjectName("id1015");
    password_->setEchoMode(QLineEdit::Password);
    version_->setObjectName("id1023");
    version_->addItems(versions);
    // When the list is empty the combo's index stays -1 whatever is asked, and accept then refuses
    // OK.
    version_->setCurrentIndex(ChooseServerVersion(versions, values.version));

    auto* form = new QFormLayout;
    AddFormRow(form, "Адрес сервера", host_);
    AddFormRow(form, "Порт сервера", port_);
    AddFormRow(form, "Имя пользователя", user_);
    AddFormRow(form, "Пароль", password_);
    AddFormRow(form, "Версия ПЦН", version_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    // Focus starts on the host field, the first row of the form.
    host_->setFocus();
}

// The fields come back in the struct's order: host, port, user, password, version. The port stays
// text and is not converted here.
CConnectDlg::Values CConnectDlg::GetValues() const {
    return {host_->text(), port_->text(), user_->text(), password_->text(),
            version_->currentText()};
}

void CConnectDlg::accept() {
    // The version is checked first, so when both the version and the port are wrong only the
    // version message is shown.
    if (version_->currentIndex() < 0) {
        ShowMessage(this, "Ошибка", "Выберите версию ПЦН", QMessageBox::Warning);
        return;
    }
    if (!CheckNumberFits(
            this, port_,
            QString("Порт сервера не может быть больше %1").arg(kLargestFieldNumber))) {
        return;
    }
    QDialog::accept();
}
