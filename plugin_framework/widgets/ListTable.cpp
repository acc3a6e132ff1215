/*
 * Holds the table inside CEditableList and its delegate. CListCellDelegate builds the in-place
 * editor for each cell kind and records the editor, its cell and the key that ended it, which its
 * event filter takes from key presses. closeEditor takes that record and lets QTableWidget close
 * the editor, with Tab turned into a plain submit. It then calls the owner's OnEditEnded, which
 * announces the edit and, after Tab, opens the next cell. Check-list cells bypass the delegate:
 * edit() hands them to the owner's OpenCheckList. Right clicks and the context-menu keys are
 * reported through the owner's RowRightClicked.
 */
#include "ListTable.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <utility>

#include "EditableList.h"
#include "InPlaceEditors.h"
#include "ListCells.h"

using namespace listcell;

// Opens the editor of each kind and records which cell it edits and the key that ended it.
class CListCellDelegate : public QStyledItemDelegate {
public:
    // `onCheckToggled` (row, column) runs when the user toggles a check cell.
    CListCellDelegate(QObject* parent, std::function<void(int, int)> onCheckToggled)
        : QStyledItemDelegate(parent), onCheckToggled_(std::move(onCheckToggled)) {}

    // A default EndedEdit has an invalid index, which closeEditor reads as "no edit to announce".
    struct EndedEdit {
        QPersistentModelIndex index;
        int endingKey = kEndingKeyNone;
    };

    void SetBoldColumn(int column) { boldColumn_ = column; }
    QWidget* GetOpenEditor() const { return editor_; }

    // The cell and ending key of `editor`, once: a second call for it finds nothing.
    EndedEdit TakeEndedEdit(QWidget* editor) {
        // editor_ is a QPointer and is cleared once taken, so a closed or deleted editor, or a
        // second close of the same one, returns nothing and each edit is announced at most once.
        if (editor == nullptr || editor != editor_) {
            return {};
        }
        editor_.clear();
        return {std::exchange(editedIndex_, {}), endingKey_};
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Text cells and any other kind that reaches here get the line editor with the column's
        // pattern from the header.
        QWidget* editor = nullptr;
        switch (KindOf(index)) {
            case EListCell::Combo: {
                auto* choice = new CChoiceEditor(parent, this);
                choice->addItems(index.data(kEntryTextsRole).toStringList());
                editor = choice;
                break;
            }
            case EListCell::Date: {
                auto* date = new QDateEdit(parent);
                // With the C locale, the dd.MM.yyyy form is typed and shown the same way whatever
                // the system locale.
                date->setLocale(QLocale::c());
                date->setDisplayFormat(kDateFormat);
                date->setFrame(false);
                editor = date;
                break;
            }
            default:
                editor = CreateTextEditor(
                    parent, index.model()
                                ->headerData(index.column(), Qt::Horizontal, kPatternRole)
                                .toRegularExpression());
        }
        editor->setAccessibleName(ColumnTitle(index));
        // These members are mutable because createEditor is const. The key is reset so an edit
        // ended by the focus leaving reports kEndingKeyNone.
        editor_ = editor;
        editedIndex_ = index;
        endingKey_ = kEndingKeyNone;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* choice = qobject_cast<QComboBox*>(editor)) {
            choice->setCurrentIndex(index.data(kIndexRole).toInt());
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            const QDate value = index.data(kDateRole).toDate();
            // A cell without a valid date opens its editor at today's date.
            date->setDate(value.isValid() ? value : QDate::currentDate());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(index.data(Qt::DisplayRole).toString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* choice = qobject_cast<QComboBox*>(editor)) {
            // With no current choice nothing is written, so the cell keeps its previous choice and
            // text.
            if (choice->currentIndex() >= 0) {
                model->setData(index, choice->currentIndex(), kIndexRole);
                model->setData(index, choice->currentText(), Qt::DisplayRole);
            }
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            model->setData(index, date->date(), kDateRole);
            // The shown text follows kDateFormat, with day and month always written as two digits.
            model->setData(index, date->date().toString(kDateFormat), Qt::DisplayRole);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, line->text(), Qt::DisplayRole);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every row is at least the font height plus 8 pixels, enough for a combo editor.
        size.setHeight(qMax(size.height(), EditorRowHeight(option.fontMetrics)));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == boldColumn_) {
            option->font.setBold(true);
            // The metrics are rebuilt from the bold font so size hints and eliding use bold
            // widths.
            option->fontMetrics = QFontMetrics(option->font);
        }
    }

    // The key is recorded before the base filter, which on Tab, Enter or Escape commits and emits
    // closeEditor, so the key is already set when closeEditor reads it. Backtab counts as Tab;
    // other keys leave the value as it was.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    endingKey_ = kEndingKeyTab;
                    break;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    endingKey_ = kEndingKeyEnter;
                    break;
                case Qt::Key_Escape:
                    endingKey_ = kEndingKeyEscape;
                    break;
                default:
                    break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // A check cell toggled by the user ends an edit of its own.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // The state is compared before and after the base handling, so only a click or key that
        // really toggled the box is announced.
        const QVariant before = index.data(Qt::CheckStateRole);
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        if (KindOf(index) == EListCell::Check && index.data(Qt::CheckStateRole) != before) {
            onCheckToggled_(index.row(), index.column());
        }
        return handled;
    }

private:
    std::function<void(int, int)> onCheckToggled_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editedIndex_;
    mutable int endingKey_ = kEndingKeyNone;
    int boldColumn_ = -1;
};

CListTable::CListTable(CEditableList* owner)
    : QTableWidget(owner),
      owner_(owner),
      delegate_(new CListCellDelegate(this, [owner](int row, int column) {
          // A toggle is reported as an edit ended with no key and forward set, as the owner needs
          // for every ended edit.
          owner->OnEditEnded(row, column, kEndingKeyNone, true);
      })) {
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab moves the focus out of the table rather than between cells; inside an editor it goes
    // through the delegate's close with a next or previous hint.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows have a fixed height equal to the editor height, so an open combo editor fits in its
    // row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(EditorRowHeight(fontMetrics()));
    // A minimum section size of 0 lets a column of width 0 stay hidden.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CListTable::SetBoldColumn(int column) {
    delegate_->SetBoldColumn(column);
    viewport()->update();
}

void CListTable::DropEditor() {
    if (QWidget* editor = delegate_->GetOpenEditor()) {
        // The revert hint writes nothing to the cell; the call still passes through the
        // closeEditor override of this class.
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

bool CListTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid() || KindOf(index) != EListCell::CheckList) {
        return QTableWidget::edit(index, trigger, event);
    }
    // The check-list box is no delegate editor; the same rules decide whether it opens.
    const bool wanted = trigger == AllEditTriggers ||
                        ((editTriggers() & trigger) != 0 &&
                         (trigger != SelectedClicked || selectionModel()->isSelected(index)));
    // No check-list box is opened while a delegate editor is open.
    if (!wanted || state() == EditingState) {
        return false;
    }
    owner_->OpenCheckList(index.row(), index.column());
    return true;
}

void CListTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const CListCellDelegate::EndedEdit ended = delegate_->TakeEndedEdit(editor);
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    // Tab is handled below, once the handler of the ended edit has run.
    QTableWidget::closeEditor(editor,
                              next || previous ? QAbstractItemDelegate::SubmitModelCache : hint);
    // The index is valid only when the closed editor was the one the delegate recorded.
    if (ended.index.isValid()) {
        owner_->OnEditEnded(ended.index.row(), ended.index.column(), ended.endingKey, !previous);
    }
}

void CListTable::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        // rowAt gives -1 below the last row, which is reported as a click beside the rows.
        emit owner_->RowRightClicked(rowAt(event->position().toPoint().y()),
                                     event->globalPosition().toPoint());
    }
}

// A right click is announced on release; the context-menu key announces the current row.
void CListTable::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted so it does not reach the parent; a mouse-caused event is not reported
    // here because the release already reported it.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        AnnounceCurrentRow();
    }
}

// Shift+F10 is the desktop's other key for the context menu.
void CListTable::keyPressEvent(QKeyEvent* event) {
    // During an edit the key is left to the base handling.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier &&
        state() != EditingState) {
        AnnounceCurrentRow();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CListTable::AnnounceCurrentRow() {
    const QModelIndex current = currentIndex();
    // Without a current cell the row is -1 and the position is the viewport's top-left corner.
    const QPoint at = current.isValid() ? visualRect(current).center() : QPoint(0, 0);
    emit owner_->RowRightClicked(current.isValid() ? current.row() : -1,
                                 viewport()->mapToGlobal(at));
}
