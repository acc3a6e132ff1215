#pragma once

#include <QDialog>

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
