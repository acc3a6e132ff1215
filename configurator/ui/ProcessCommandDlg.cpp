#include "ui/ProcessCommandDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "jobs/JobProgress.h"
#include "ui/ListColumns.h"

namespace {

constexpr int kProcessColumn = 0;
constexpr int kResultColumn = 1;
constexpr QChar kBusyChar = u'¤';
constexpr int kBusyWidth = 10;

// The mark of a row waiting for its result at a tick: 1 to 10 marks, padded with blanks.
QString MakeBusyMark(int ticks) {
    const int marks = ticks % kBusyWidth + 1;
    return QString(marks, kBusyChar) + QString(kBusyWidth - marks, u' ');
}

}  // namespace

CProcessCommandDlg::CProcessCommandDlg(CJobProgress& progress, bool closeWhenDone, QWidget* parent)
    : CJobProgressDlg(progress, parent),
      closeWhenDone_(closeWhenDone),
      list_(new QTreeWidget(this)) {
    setObjectName("CProcessCommandDlg");
    setWindowTitle("Выполнение команд");
    setSizeGripEnabled(true);
    list_->setObjectName("id1005");
    list_->setAccessibleName("Выполнение команд");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetListColumns(list_, {{"Процесс выполнения", 400}, {"Результат", 200}});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(GetButton());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(640, 320);
}

void CProcessCommandDlg::showEvent(QShowEvent* event) {
    // The size it opens with is the smallest it may take.
    setMinimumSize(size());
    CJobProgressDlg::showEvent(event);
}

void CProcessCommandDlg::OnTick() {
    ++ticks_;
    if (const int rows = list_->topLevelItemCount(); rows > 0) {
        QTreeWidgetItem* last = list_->topLevelItem(rows - 1);
        const QString result = last->text(kResultColumn);
        if (result.isEmpty() || result.contains(kBusyChar)) {
            last->setText(kResultColumn, MakeBusyMark(ticks_));
        }
    }
    // Whether the job has ended is read before its messages are taken: it posts its last line
    // before it ends, and that line must not be left in the queue.
    const bool ended = progress_.HasJobEnded();
    for (const ConnectorMessage& message : progress_.TakeMessages()) {
        AddMessage(message);
    }
    if (!ended) {
        return;
    }
    if (closeWhenDone_ && !progress_.IsFailureShown()) {
        CloseDone();
    } else {
        Finish();
    }
}

void CProcessCommandDlg::AddMessage(const ConnectorMessage& message) {
    const QString text = QString::fromStdString(CJobProgress::GetShownText(message));
    const int rows = list_->topLevelItemCount();
    QTreeWidgetItem* row = nullptr;
    // A cell's whole text is its tool tip, for a text longer than its column.
    auto show = [text](QTreeWidgetItem* cells, int column) {
        cells->setText(column, text);
        cells->setToolTip(column, text);
    };
    if (message.kind == ConnectorMessage::kProgress || rows == 0) {
        row = new QTreeWidgetItem(list_);
        show(row, kProcessColumn);
    } else {
        row = list_->topLevelItem(rows - 1);
    }
    if (message.kind != ConnectorMessage::kProgress) {
        show(row, kResultColumn);
    }
    list_->scrollToItem(row);
}
