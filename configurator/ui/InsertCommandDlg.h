#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QCheckBox;
class QTreeWidget;

// "Добавить команду для выполнения": the commands of a device object to run at once or to queue
// in its transmitter's pending list.
class CInsertCommandDlg : public QDialog {
public:
    // One row per offered code from 1 to 168, named from the command name table.
    CInsertCommandDlg(const std::vector<int32_t>& codes, QWidget* parent);

    // After OK: the codes of the checked rows in row order, and whether to run them now.
    const std::vector<int32_t>& GetChosenCodes() const { return chosen_; }
    bool GetExecute() const { return execute_; }

    void accept() override;

private:
    QTreeWidget* list_;
    QCheckBox* executeBox_;
    std::vector<int32_t> chosen_;
    bool execute_ = true;
};
