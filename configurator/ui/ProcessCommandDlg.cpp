#include "ui/ProcessCommandDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "jobs/JobProgress.h"
#include "ui/ListColumns.h"

namespace {

constexpr int kProcessColumn = 0;
constexpr int kResultColumn = 1;
constexpr QChar kBusyChar = u'¤';
constexpr int kBusyWidth = 10;
// Where a row keeps the kind of its result (success or failure); a row without one has none.
constexpr int kResultKindRole = Qt::UserRole;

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
    const TickMessages tick = TakeTickMessages();
    // The poll's new rows join the list at once, and the list scrolls once, to the row written
    // last: a relayout per message would let a fast device hold the window up.
    QList<QTreeWidgetItem*> added;
    QTreeWidgetItem* written = nullptr;
    for (const ConnectorMessage& message : tick.messages) {
        written = AddMessage(message, added);
    }
    list_->addTopLevelItems(added);
    DropOldRows();
    if (written != nullptr) {
        list_->scrollToItem(written);
    }
    if (!tick.jobEnded) {
        return;
    }
    if (closeWhenDone_ && !progress_.IsFailureShown()) {
        CloseDone();
    } else {
        Finish();
    }
}

QTreeWidgetItem* CProcessCommandDlg::AddMessage(const ConnectorMessage& message,
                                                QList<QTreeWidgetItem*>& added) {
    const QString text = QString::fromStdString(CJobProgress::GetShownText(message));
    QTreeWidgetItem* last = nullptr;
    if (!added.isEmpty()) {
        last = added.back();
    } else if (const int rows = list_->topLevelItemCount(); rows > 0) {
        last = list_->topLevelItem(rows - 1);
    }
    // A cell's whole text is its tool tip, for a text longer than its column.
    auto show = [text](QTreeWidgetItem* cells, int column) {
        cells->setText(column, text);
        cells->setToolTip(column, text);
    };
    // A result goes to the row of the line before it, unless that row has its own result
    // already: then it opens a row of its own, so that each step keeps its verdict.
    QTreeWidgetItem* row = last;
    if (message.kind == ConnectorMessage::kProgress || last == nullptr || HasResult(last)) {
        row = new QTreeWidgetItem;
        show(row, kProcessColumn);
        added.push_back(row);
    }
    if (message.kind != ConnectorMessage::kProgress) {
        show(row, kResultColumn);
        row->setData(kResultColumn, kResultKindRole, message.kind);
    }
    return row;
}

bool CProcessCommandDlg::HasResult(const QTreeWidgetItem* row) {
    return row->data(kResultColumn, kResultKindRole).isValid();
}

void CProcessCommandDlg::DropOldRows() {
    int rows = list_->topLevelItemCount();
    if (rows <= kMaxRows) {
        return;
    }
    if (removedRow_ == nullptr) {
        removedRow_ = new QTreeWidgetItem;
        list_->insertTopLevelItem(0, removedRow_);
        ++rows;
    }
    // The oldest rows without a failure give way first; the last row always stays.
    for (int n = 1; rows > kMaxRows && n < rows - 1;) {
        if (list_->topLevelItem(n)->data(kResultColumn, kResultKindRole).toInt() ==
            ConnectorMessage::kFailure) {
            ++n;
            continue;
        }
        RemoveRow(n);
        --rows;
    }
    // Nothing but failures: the oldest go.
    for (; rows > kMaxRows; --rows) {
        RemoveRow(1);
    }
    QString text = QString("Удалено старых строк: %1").arg(rowsRemoved_);
    if (failuresRemoved_ > 0) {
        text += QString(", из них с ошибкой: %1").arg(failuresRemoved_);
    }
    removedRow_->setText(kProcessColumn, text);
    removedRow_->setToolTip(kProcessColumn, text);
}

void CProcessCommandDlg::RemoveRow(int index) {
    std::unique_ptr<QTreeWidgetItem> row(list_->takeTopLevelItem(index));
    ++rowsRemoved_;
    if (row->data(kResultColumn, kResultKindRole).toInt() == ConnectorMessage::kFailure) {
        ++failuresRemoved_;
    }
}
