#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

// "Соединение с сервером": the address, port, user and password of the station server and the
// station version, one of those the loaded client libraries offer. OK is refused while no
// version is chosen (with no library loaded the list is empty) and for a port beyond 32 bits.
class CConnectDlg : public QDialog {
public:
    struct Values {
        QString host;
        QString port;
        QString user;
        QString password;
        QString version;
    };

    // `values.version` chooses the entry of `versions` (see ChooseServerVersion).
    CConnectDlg(const Values& values, const QStringList& versions, QWidget* parent = nullptr);

    // What the user entered; valid after OK.
    Values GetValues() const;

    void accept() override;

private:
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* version_;
};
