#pragma once

#include <QDialog>
#include <vector>

#include "ui/DeviceSearch.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Поиск устройства": finds a transmitter by its serial number or by part of its name. Typing in
// one edit empties the other, so the list follows only the edit being typed in. "Перейти" (or a
// double click on a row) chooses the record of the selected row.
class CDeviceSearchDlg : public QDialog {
public:
    explicit CDeviceSearchDlg(QWidget* parent = nullptr);

    // Appends a record (before the dialog runs).
    void AddRecord(int32_t deviceId, const std::string& name);
    // The index of the chosen record after OK; -1 before.
    int GetChosen() const { return chosen_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void OnSerialChanged(const QString& text);
    void OnNameChanged(const QString& text);
    void Choose(QTreeWidgetItem* row);

    std::vector<SearchRecord> records_;
    int chosen_ = -1;
    int32_t serialFilter_ = 0;
    std::string nameFilter_;
    bool clearing_ = false;
    QLineEdit* serial_;
    QLineEdit* name_;
    QTreeWidget* list_;
};
