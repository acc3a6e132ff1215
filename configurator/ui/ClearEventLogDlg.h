#pragma once

#include <QDialog>

class QComboBox;

// "Очистка событий": the event bank to clear.
class CClearEventLogDlg : public QDialog {
public:
    explicit CClearEventLogDlg(QWidget* parent);

    // After OK: 0 working records, 1 service records.
    int GetBank() const { return bank_; }

    void accept() override;

private:
    QComboBox* banks_;
    int bank_ = 0;
};
