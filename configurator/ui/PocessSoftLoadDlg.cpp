/*
 * Shows a firmware upload's progress and refreshes it on each OnTick. Each tick reads the total
 * and current block from the job progress, updates the time estimate, the counter text and the
 * bar, and shows one of the tick's messages. When the job ends, it finishes the dialog. ticks_
 * counts the calls, so it is the clock for the estimate.
 */
#include "ui/PocessSoftLoadDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>

#include "jobs/JobProgress.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

namespace {

QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CPocessSoftLoadDlg::CPocessSoftLoadDlg(CJobProgress& progress, const QString& fileName,
                                       QWidget* parent)
    : CJobProgressDlg(progress, parent),
      file_(MakeReadOnlyEdit(this, "id1016")),
      blocks_(MakeReadOnlyEdit(this, "id1017")),
      bar_(new QProgressBar(this)),
      message_(MakeReadOnlyEdit(this, "id1020")) {
    setObjectName("CPocessSoftLoadDlg");
    setWindowTitle("Запись ПО");
    file_->setText(fileName);
    bar_->setObjectName("id1019");
    bar_->setAccessibleName("Запись ПО");
    bar_->setTextVisible(false);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    message_->setAccessibleName("Сообщение");

    auto* form = new QFormLayout;
    AddFormRow(form, "Файл", file_);
    AddFormRow(form, "Пакеты", blocks_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(GetButton());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(bar_);
    layout->addWidget(message_);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
}

void CPocessSoftLoadDlg::UpdateEstimate(int current, int total) {
    // The first tick that sees a block above 0 becomes the reference point: its block and its
    // tick. Block 0 never starts the estimate.
    if (startBlock_ == -1 && current > 0) {
        startBlock_ = current;
        startTick_ = ticks_;
    }
    // The estimate is recomputed only once the reference block has been passed, and only when the
    // block has changed since the last estimate.
    if (current - startBlock_ > 0 && current != lastBlock_) {
        lastBlock_ = current;
        // Each step an integer division, in this order.
        const int64_t elapsed = ticks_ - startTick_;
        // Worked example: the reference is block 5 at tick 10, and block 25 arrives at tick 50 of
        // 100 blocks. elapsed is 40, and 40*(100-25-1)=2960. Then 2960/20=148, and 148/10=14
        // seconds left.
        secondsLeft_ =
            static_cast<int>(elapsed * (total - current - 1) / (current - startBlock_) / 10);
    }
}

void CPocessSoftLoadDlg::OnTick() {
    const int total = progress_.GetBlocksTotal();
    const int current = progress_.GetCurrentBlock();
    if (total > 0) {
        UpdateEstimate(current, total);
        // The counter is 1-based, so block 0 of 10 reads "1 / 10". The seconds are split into
        // two-digit minutes and seconds, so 75 reads "01 мин. 15 сек.".
        blocks_->setText(QString("%1 / %2, осталось %3 мин. %4 сек.")
                             .arg(current + 1)
                             .arg(total)
                             .arg(secondsLeft_ / 60, 2, 10, QChar(u'0'))
                             .arg(secondsLeft_ % 60, 2, 10, QChar(u'0')));
        // The bar's range follows the total each tick, so a total that changes mid-job rescales
        // the bar.
        bar_->setRange(0, total);
        bar_->setValue(current);
    } else {
        // An empty bar: a range of 0 to 0 would make Qt's bar a busy indicator.
        bar_->setRange(0, 1);
        bar_->setValue(0);
    }
    const TickMessages tick = TakeTickMessages();
    // Only the poll's last line to show reaches the edit.
    const ConnectorMessage* shown = nullptr;
    // Once a failure has been seen, later ordinary lines are skipped, so the failure stays shown.
    // A later failure replaces the earlier one.
    for (const ConnectorMessage& message : tick.messages) {
        if (message.kind == ConnectorMessage::kFailure) {
            errorShown_ = true;
            shown = &message;
        } else if (!errorShown_) {
            shown = &message;
        }
    }
    if (shown != nullptr) {
        message_->setText(QString::fromStdString(CJobProgress::GetShownText(*shown)));
    }
    if (tick.jobEnded) {
        Finish();
        // The done notice appears only for an upload that showed no failure and was not stopped.
        // Finish runs in every case.
        if (!errorShown_ && !progress_.IsStopRequested()) {
            ::ShowMessage(this, kDoneCaption, kDoneText);
        }
    }
    // ticks_ is incremented last, so the first tick counts as 0 when a block is taken as the
    // reference.
    ++ticks_;
}
