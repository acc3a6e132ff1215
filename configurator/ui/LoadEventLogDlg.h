#pragma once

#include <QDialog>

#include "jobs/JobUserInterface.h"

class QComboBox;
class QLineEdit;

// "Загрузка событий": the bank, the output file and the most events an event-log download
// reads. The count is a signed number (digits after at most one minus); one above 65535 is limited
// to 65535 once the user agrees, 0 and negative counts are passed on as they are.
class CLoadEventLogDlg : public QDialog {
public:
    static constexpr int kMaxCount = 65535;

    // Opens with the file name and the count of `values` and the first bank chosen.
    explicit CLoadEventLogDlg(const EventLogParameters& values, QWidget* parent = nullptr);

    // The values after OK.
    const EventLogParameters& GetValues() const { return values_; }

    void accept() override;

private:
    void ChooseFile();

    EventLogParameters values_;
    QComboBox* bank_;
    QLineEdit* file_;
    QLineEdit* count_;
};
