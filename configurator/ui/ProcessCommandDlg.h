#pragma once

#include "ui/JobProgressDlg.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

// "Выполнение команд": the progress of a command list or an event-log download. Each progress
// line of the job opens a row; its result (or " - ОШИБКА: " and the failure) follows in the
// column "Результат", where a row still waiting shows a mark that grows from one to ten "¤"
// once a second. When the job has ended the button reads "Выход"; with close-when-done a job
// without failure lines closes the dialog by itself (with OK).
class CProcessCommandDlg : public CJobProgressDlg {
public:
    // The most rows the list keeps: far more than a command list shows, a bound for a job that
    // reports without end. The oldest rows without a failure give way first, failures only when
    // nothing else is left; the first row then says how many went (it counts to the bound).
    static constexpr int kMaxRows = 10000;

    CProcessCommandDlg(CJobProgress& progress, bool closeWhenDone, QWidget* parent = nullptr);

    QTreeWidget* GetList() const { return list_; }

protected:
    void OnTick() override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows a message: a new row joins `added` (to be added to the list), a result goes to the
    // last row. Returns the row written.
    QTreeWidgetItem* AddMessage(const ConnectorMessage& message, QList<QTreeWidgetItem*>& added);
    static bool HasResult(const QTreeWidgetItem* row);
    // Keeps the list within kMaxRows.
    void DropOldRows();
    // Removes a row below the first, counting it on the first.
    void RemoveRow(int index);

    const bool closeWhenDone_;
    int ticks_ = 0;
    QTreeWidget* list_;
    // The first row once rows have been removed, and what it counts.
    QTreeWidgetItem* removedRow_ = nullptr;
    int rowsRemoved_ = 0;
    int failuresRemoved_ = 0;
};
