#include "ui/JobProgressDlg.h"

#include <QPushButton>
#include <QTimer>

#include "jobs/JobProgress.h"

CJobProgressDlg::CJobProgressDlg(CJobProgress& progress, QWidget* parent)
    : QDialog(parent),
      progress_(progress),
      poll_(new QTimer(this)),
      button_(new QPushButton("Отмена", this)) {
    button_->setObjectName("id2");
    // Enter must not reach the button: it would stop the job.
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this, &CJobProgressDlg::reject);
    poll_->setObjectName("pollTimer");
    poll_->setInterval(kPollIntervalMs);
    connect(poll_, &QTimer::timeout, this, &CJobProgressDlg::Tick);
    poll_->start();
}

void CJobProgressDlg::Tick() {
    if (polling_) {
        OnTick();
    }
}

void CJobProgressDlg::accept() {
    // Enter does nothing; the dialog ends by itself through CloseDone.
}

void CJobProgressDlg::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    // The dialog stays open until the job reports its end.
    progress_.RequestStop();
}

CJobProgressDlg::TickMessages CJobProgressDlg::TakeTickMessages() {
    // Whether the job has ended is read before its messages are taken: it posts its last line
    // before it ends, and that line must not be left in the queue.
    const bool ended = progress_.HasJobEnded();
    // Once the job has ended nothing more comes: what its bounded queue still holds is shown at
    // once, so that "Выход" does not wait for more polls.
    const size_t most = ended ? CConnector::kMaxQueuedMessages : kMaxMessagesPerTick;
    TickMessages tick;
    tick.messages = progress_.TakeMessages(most);
    tick.jobEnded = ended && tick.messages.size() < most;
    return tick;
}

void CJobProgressDlg::Finish() {
    polling_ = false;
    poll_->stop();
    finished_ = true;
    button_->setText("Выход");
}

void CJobProgressDlg::CloseDone() {
    polling_ = false;
    poll_->stop();
    done(QDialog::Accepted);
}
