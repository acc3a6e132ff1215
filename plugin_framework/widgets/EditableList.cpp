#include "EditableList.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "ImageBar.h"
#include "InPlaceEditors.h"

namespace {

// Cell roles.
constexpr int kKindRole = Qt::UserRole;
// The entries of a combo (choices) or a check list (options): their texts, and the item data of
// each choice or the icon of each option.
constexpr int kEntryTextsRole = Qt::UserRole + 1;  // QStringList
constexpr int kEntryPartsRole = Qt::UserRole + 2;  // QVariantList
constexpr int kIndexRole = Qt::UserRole + 3;       // int: chosen combo index
constexpr int kCheckedRole = Qt::UserRole + 4;     // QVariantList of int: checked options
constexpr int kDateRole = Qt::UserRole + 5;        // QDate
constexpr int kRowDataRole = Qt::UserRole + 6;     // qint64, on the first cell of a row
// Header role: the column's pattern for text editors.
constexpr int kPatternRole = Qt::UserRole + 7;

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

EListCell KindOf(const QModelIndex& index) {
    return static_cast<EListCell>(index.data(kKindRole).toInt());
}

EListCell KindOf(const QTableWidgetItem* cell) {
    return static_cast<EListCell>(cell->data(kKindRole).toInt());
}

bool OpensEditor(EListCell kind) {
    return kind == EListCell::Text || kind == EListCell::Combo || kind == EListCell::Date ||
           kind == EListCell::CheckList;
}

QString ComboText(const QTableWidgetItem* cell, int index) {
    return cell->data(kEntryTextsRole).toStringList().value(index);
}

QString CheckListText(const QStringList& options, const QList<int>& checked) {
    QStringList texts;
    for (int index : checked) {
        if (index >= 0 && index < options.size()) {
            texts.append(options[index]);
        }
    }
    return texts.join(QStringLiteral(", "));
}

QList<int> ToIntList(const QVariant& value) {
    QList<int> numbers;
    for (const QVariant& number : value.toList()) {
        numbers.append(number.toInt());
    }
    return numbers;
}

QVariantList ToVariantList(const QList<int>& numbers) {
    QVariantList list;
    for (int number : numbers) {
        list.append(number);
    }
    return list;
}

// Opens the editor of each kind and records which cell it edits and the key that ended it.
class CListCellDelegate : public QStyledItemDelegate {
public:
    // `onCheckToggled` (row, column) runs when the user toggles a check cell.
    CListCellDelegate(QObject* parent, std::function<void(int, int)> onCheckToggled)
        : QStyledItemDelegate(parent), onCheckToggled_(std::move(onCheckToggled)) {}

    struct EndedEdit {
        QPersistentModelIndex index;
        int endingKey = kEndingKeyNone;
    };

    void SetBoldColumn(int column) { boldColumn_ = column; }
    QWidget* GetOpenEditor() const { return editor_; }

    // The cell and ending key of `editor`, once: a second call for it finds nothing.
    EndedEdit TakeEndedEdit(QWidget* editor) {
        if (editor == nullptr || editor != editor_) {
            return {};
        }
        editor_.clear();
        return {std::exchange(editedIndex_, {}), endingKey_};
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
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
            date->setDate(value.isValid() ? value : QDate::currentDate());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(index.data(Qt::DisplayRole).toString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* choice = qobject_cast<QComboBox*>(editor)) {
            if (choice->currentIndex() >= 0) {
                model->setData(index, choice->currentIndex(), kIndexRole);
                model->setData(index, choice->currentText(), Qt::DisplayRole);
            }
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            model->setData(index, date->date(), kDateRole);
            model->setData(index, date->date().toString(kDateFormat), Qt::DisplayRole);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, line->text(), Qt::DisplayRole);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), EditorRowHeight(option.fontMetrics)));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == boldColumn_) {
            option->font.setBold(true);
            option->fontMetrics = QFontMetrics(option->font);
        }
    }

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

}  // namespace

// The table behind the list: routes the end of every edit to the list and opens the check-list
// box for check-list cells.
class CListTable : public QTableWidget {
public:
    explicit CListTable(CEditableList* owner);

    CListCellDelegate* Delegate() const { return delegate_; }
    // Closes an open editor of the delegate without committing it.
    void DropEditor();

    using QTableWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CEditableList* owner_;
    CListCellDelegate* delegate_;
};

CListTable::CListTable(CEditableList* owner)
    : QTableWidget(owner),
      owner_(owner),
      delegate_(new CListCellDelegate(this, [owner](int row, int column) {
          owner->OnEditEnded(row, column, kEndingKeyNone, true);
      })) {
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(EditorRowHeight(fontMetrics()));
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CListTable::DropEditor() {
    if (QWidget* editor = delegate_->GetOpenEditor()) {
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
    if (ended.index.isValid()) {
        owner_->OnEditEnded(ended.index.row(), ended.index.column(), ended.endingKey, !previous);
    }
}

void CListTable::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        emit owner_->RowRightClicked(rowAt(event->position().toPoint().y()),
                                     event->globalPosition().toPoint());
    }
}

// A right click is announced on release; the context-menu key announces the current row.
void CListTable::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard) {
        return;
    }
    const QModelIndex current = currentIndex();
    const QPoint at = current.isValid() ? visualRect(current).center() : QPoint(0, 0);
    emit owner_->RowRightClicked(current.isValid() ? current.row() : -1,
                                 viewport()->mapToGlobal(at));
}

CEditableList::CEditableList(QWidget* parent)
    : QWidget(parent),
      table_(new CListTable(this)),
      checkList_(new CCheckImageListBox(table_)),
      imageBar_(new CImageBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);
    layout->addWidget(imageBar_);
    imageBar_->hide();
    setFocusProxy(table_);
    connect(
        checkList_, &CCheckImageListBox::EditEnded, this,
        [this](int row, int column, int endingKey) { OnCheckListEnded(row, column, endingKey); });
}

CEditableList::~CEditableList() = default;

namespace {

Qt::ItemFlags FlagsOf(EListCell kind) {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (OpensEditor(kind)) {
        flags |= Qt::ItemIsEditable;
    }
    if (kind == EListCell::Check) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Gives the cell its editor kind; the shown text stays.
void SetKind(QTableWidgetItem* cell, EListCell kind) {
    cell->setData(kKindRole, static_cast<int>(kind));
    cell->setFlags(FlagsOf(kind));
    if (kind == EListCell::Check) {
        if (!cell->data(Qt::CheckStateRole).isValid()) {
            cell->setCheckState(Qt::Unchecked);
        }
    } else {
        cell->setData(Qt::CheckStateRole, QVariant());
    }
}

// Gives the cell the kind of a combo or check list with its entries; false without a cell.
template <class Entry, class Part>
bool SetEntries(QTableWidgetItem* cell, EListCell kind, const QList<Entry>& entries,
                Part Entry::*part) {
    if (cell == nullptr) {
        return false;
    }
    QStringList texts;
    QVariantList parts;
    for (const Entry& entry : entries) {
        texts.append(entry.text);
        parts.append(QVariant::fromValue(entry.*part));
    }
    SetKind(cell, kind);
    cell->setData(kEntryTextsRole, texts);
    cell->setData(kEntryPartsRole, parts);
    return true;
}

bool IsSimpleKind(EListCell kind) {
    return kind == EListCell::None || kind == EListCell::Text || kind == EListCell::Check ||
           kind == EListCell::Date;
}

}  // namespace

void CEditableList::AddColumn(const QString& title, int width, EListCell kind) {
    if (!IsSimpleKind(kind)) {
        kind = EListCell::None;
    }
    const int column = table_->columnCount();
    table_->insertColumn(column);
    table_->setHorizontalHeaderItem(column, std::make_unique<QTableWidgetItem>(title).release());
    table_->setColumnWidth(column, width);
    columnKinds_.append(kind);
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto cell = std::make_unique<QTableWidgetItem>();
        SetKind(cell.get(), kind);
        table_->setItem(row, column, cell.release());
    }
}

int CEditableList::GetColumnCount() const {
    return table_->columnCount();
}

int CEditableList::GetColumnWidth(int column) const {
    return table_->columnWidth(column);
}

void CEditableList::SetBoldColumn(int column) {
    table_->Delegate()->SetBoldColumn(column);
    table_->viewport()->update();
}

void CEditableList::SetColumnPattern(int column, const QRegularExpression& pattern) {
    if (QTableWidgetItem* header = table_->horizontalHeaderItem(column)) {
        header->setData(kPatternRole, pattern);
    }
}

int CEditableList::AddRow(const QString& label, qint64 data) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    for (int column = 0; column < table_->columnCount(); ++column) {
        auto cell = std::make_unique<QTableWidgetItem>();
        SetKind(cell.get(), columnKinds_.value(column));
        if (column == 0) {
            cell->setText(label);
            cell->setData(kRowDataRole, data);
        }
        table_->setItem(row, column, cell.release());
    }
    return row;
}

void CEditableList::DeleteAllRows() {
    DestroyListEditors();
    table_->setRowCount(0);
}

int CEditableList::GetRowCount() const {
    return table_->rowCount();
}

qint64 CEditableList::GetRowData(int row) const {
    const QTableWidgetItem* cell = table_->item(row, 0);
    return cell != nullptr ? cell->data(kRowDataRole).toLongLong() : 0;
}

void CEditableList::SetRowIcon(int row, const QIcon& icon) {
    if (QTableWidgetItem* cell = table_->item(row, 0)) {
        cell->setIcon(icon);
    }
}

QList<int> CEditableList::GetSelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CEditableList::SetCellEditor(int row, int column, EListCell kind) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell != nullptr && IsSimpleKind(kind)) {
        SetKind(cell, kind);
    }
}

void CEditableList::SetCellCombo(int row, int column, const QList<CListChoice>& choices,
                                 int selected) {
    if (SetEntries(table_->item(row, column), EListCell::Combo, choices, &CListChoice::data)) {
        SetComboIndex(row, column, selected);
    }
}

void CEditableList::SetCellCheckList(int row, int column, const QList<CListOption>& options,
                                     const QList<int>& checked) {
    if (SetEntries(table_->item(row, column), EListCell::CheckList, options, &CListOption::icon)) {
        SetCheckedOptions(row, column, checked);
    }
}

EListCell CEditableList::GetCellEditor(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    return cell != nullptr ? KindOf(cell) : EListCell::None;
}

QString CEditableList::GetText(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

bool CEditableList::SetText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr) {
        return false;
    }
    switch (KindOf(cell)) {
        case EListCell::None:
        case EListCell::Text:
            cell->setText(text);
            return true;
        case EListCell::Combo:
            cell->setData(kIndexRole, cell->data(kEntryTextsRole).toStringList().indexOf(text));
            cell->setText(text);
            return true;
        default:
            return false;
    }
}

int CEditableList::GetComboIndex(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    return cell != nullptr && KindOf(cell) == EListCell::Combo ? cell->data(kIndexRole).toInt()
                                                               : -1;
}

qint64 CEditableList::GetComboData(int row, int column) const {
    const int index = GetComboIndex(row, column);
    if (index < 0) {
        return 0;
    }
    return table_->item(row, column)->data(kEntryPartsRole).toList().value(index).toLongLong();
}

bool CEditableList::SetComboIndex(int row, int column, int index) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::Combo) {
        return false;
    }
    const QStringList choices = cell->data(kEntryTextsRole).toStringList();
    if (index < 0 || index >= choices.size()) {
        index = -1;
    }
    cell->setData(kIndexRole, index);
    cell->setText(ComboText(cell, index));
    return true;
}

bool CEditableList::IsChecked(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    return cell != nullptr && KindOf(cell) == EListCell::Check && cell->checkState() == Qt::Checked;
}

bool CEditableList::SetChecked(int row, int column, bool checked) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::Check) {
        return false;
    }
    cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

QList<int> CEditableList::GetCheckedOptions(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::CheckList) {
        return {};
    }
    return ToIntList(cell->data(kCheckedRole));
}

bool CEditableList::SetCheckedOptions(int row, int column, const QList<int>& checked) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::CheckList) {
        return false;
    }
    const QStringList options = cell->data(kEntryTextsRole).toStringList();
    QList<int> kept;
    for (int index = 0; index < options.size(); ++index) {
        if (checked.contains(index)) {
            kept.append(index);
        }
    }
    cell->setData(kCheckedRole, ToVariantList(kept));
    cell->setText(CheckListText(options, kept));
    return true;
}

QDate CEditableList::GetDate(int row, int column) const {
    const QTableWidgetItem* cell = table_->item(row, column);
    return cell != nullptr && KindOf(cell) == EListCell::Date ? cell->data(kDateRole).toDate()
                                                              : QDate();
}

bool CEditableList::SetDate(int row, int column, const QDate& date) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::Date) {
        return false;
    }
    cell->setData(kDateRole, date);
    cell->setText(date.isValid() ? date.toString(kDateFormat) : QString());
    return true;
}

void CEditableList::DestroyListEditors() {
    dropping_ = true;
    table_->DropEditor();
    checkList_->Dismiss();
    dropping_ = false;
}

void CEditableList::OpenCheckList(int row, int column) {
    const QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr) {
        return;
    }
    QList<QIcon> icons;
    for (const QVariant& icon : cell->data(kEntryPartsRole).toList()) {
        icons.append(icon.value<QIcon>());
    }
    const QRect cellRect = table_->visualItemRect(cell).translated(table_->viewport()->pos());
    checkList_->Show(table_, row, column, cellRect, icons, ToIntList(cell->data(kCheckedRole)),
                     cell->data(kEntryTextsRole).toStringList());
}

void CEditableList::OnCheckListEnded(int row, int column, int endingKey) {
    if (dropping_) {
        return;
    }
    if (endingKey != kEndingKeyEscape) {
        SetCheckedOptions(row, column, checkList_->GetCheckedIndices());
    }
    OnEditEnded(row, column, endingKey, true);
}

void CEditableList::OnEditEnded(int row, int column, int endingKey, bool forward) {
    if (dropping_) {
        return;
    }
    emit EditEnded(row, column, endingKey);
    if (endingKey == kEndingKeyTab) {
        OpenNextEditor(row, column, forward);
    }
}

// Tab walks the cells in reading order (Shift+Tab backwards) to the next one with an editor.
void CEditableList::OpenNextEditor(int row, int column, bool forward) {
    const int columns = table_->columnCount();
    const int cells = table_->rowCount() * columns;
    int position = row * columns + column;
    for (int step = 0; step < cells; ++step) {
        position += forward ? 1 : -1;
        if (position < 0 || position >= cells) {
            return;
        }
        const QModelIndex index = table_->model()->index(position / columns, position % columns);
        if (OpensEditor(KindOf(index))) {
            table_->setCurrentIndex(index);
            table_->edit(index);
            return;
        }
    }
}
