#pragma once

#include "ui/JobProgressDlg.h"

struct ConnectorMessage;
class QTreeWidget;

// "Выполнение команд": the progress of a command list or an event-log download. Each progress
// line of the job opens a row; its result (or " - ОШИБКА: " and the failure) follows in the
// column "Результат", where a row still waiting shows a mark that grows from one to ten "¤"
// once a second. When the job has ended the button reads "Выход"; with close-when-done a job
// without failure lines closes the dialog by itself (with OK).
class CProcessCommandDlg : public CJobProgressDlg {
public:
    CProcessCommandDlg(CJobProgress& progress, bool closeWhenDone, QWidget* parent = nullptr);

    QTreeWidget* GetList() const { return list_; }

protected:
    void OnTick() override;
    void showEvent(QShowEvent* event) override;

private:
    void AddMessage(const ConnectorMessage& message);

    const bool closeWhenDone_;
    int ticks_ = 0;
    QTreeWidget* list_;
};
