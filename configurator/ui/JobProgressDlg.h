#pragma once

#include <QDialog>
#include <vector>

#include "protocol/Connector.h"

class CJobProgress;
class QPushButton;
class QTimer;

// What the two progress dialogs of a connection job share: a poll of the job every 100 ms on
// the GUI thread (the dialog runs the event loop meanwhile, so that the job's worker can have
// pages reloaded and questions asked there), and the button "Отмена", which asks the running job
// to stop and, once the job has ended, reads "Выход" and closes the dialog. The close box and
// Escape act as the button; Enter does nothing. The job must outlive the dialog.
class CJobProgressDlg : public QDialog {
public:
    static constexpr int kPollIntervalMs = 100;
    // The most messages of a running job one poll shows, so that a poll's work stays small at
    // any device speed; the rest wait in the connector's bounded queue for the next polls.
    static constexpr size_t kMaxMessagesPerTick = 200;

    // One poll of the job; the timer calls it every kPollIntervalMs until the job has ended.
    // Tests stop the timer (GetPollTimer) and call it themselves.
    void Tick();
    QTimer* GetPollTimer() const { return poll_; }
    QPushButton* GetButton() const { return button_; }
    // The job has ended and the button reads "Выход".
    bool IsFinished() const { return finished_; }

    void accept() override;
    void reject() override;

protected:
    CJobProgressDlg(CJobProgress& progress, QWidget* parent);

    // What one poll does, with the timer still running.
    virtual void OnTick() = 0;
    // The messages one poll shows, oldest first (at most kMaxMessagesPerTick), and whether the
    // job has ended with every message of it taken.
    struct TickMessages {
        std::vector<ConnectorMessage> messages;
        bool jobEnded = false;
    };
    TickMessages TakeTickMessages();
    // The job has ended: the poll stops and the button reads "Выход".
    void Finish();
    // Stops the poll and closes the dialog with OK.
    void CloseDone();

    CJobProgress& progress_;

private:
    QTimer* poll_;
    QPushButton* button_;
    bool polling_ = true;  // until the job has ended
    bool finished_ = false;
};
