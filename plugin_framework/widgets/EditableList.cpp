/*
 * An editable table shown with a hidden image bar below it. Each cell keeps its kind and its state
 * in item data roles: the combo index, the entry texts and parts, the checked options and the
 * date. The setters keep the shown text in step with that state. Multiple-choice cells are edited
 * in a CCheckImageListBox placed inside the table. Its end notice stores the choice and passes
 * through OnEditEnded, which emits EditEnded and, on Tab, opens the next cell that has an editor.
 * dropping_ silences these notices while DestroyListEditors closes the editors.
 */
#include "EditableList.h"

#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "ImageBar.h"
#include "ListCells.h"
#include "ListTable.h"

using namespace listcell;

// The check list is a child of table_, so it can only be created once the table exists. This is
// also why OpenCheckList gives it cell rectangles in the table's coordinates.
CEditableList::CEditableList(QWidget* parent)
    : QWidget(parent),
      table_(new CListTable(this)),
      checkList_(new CCheckImageListBox(table_)),
      imageBar_(new CImageBar(this)) {
    // With no margins or spacing, the table and the image bar share their edges with this widget.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);
    layout->addWidget(imageBar_);
    imageBar_->hide();
    // Focus given to the list goes on to the table.
    setFocusProxy(table_);
    connect(
        checkList_, &CCheckImageListBox::EditEnded, this,
        [this](int row, int column, int endingKey) { OnCheckListEnded(row, column, endingKey); });
}

CEditableList::~CEditableList() = default;

void CEditableList::SetTableName(const QString& name) {
    // The name is set on the table as well, because the table is the widget that takes the focus.
    setAccessibleName(name);
    table_->setAccessibleName(name);
}

void CEditableList::AddColumn(const QString& title, int width, EListCell kind) {
    // Kinds that IsSimpleKind rejects become None. Cells with entries are set one cell at a time
    // through SetCellCombo or SetCellCheckList.
    if (!IsSimpleKind(kind)) {
        kind = EListCell::None;
    }
    const int column = table_->columnCount();
    table_->insertColumn(column);
    table_->setHorizontalHeaderItem(column, std::make_unique<QTableWidgetItem>(title).release());
    table_->setColumnWidth(column, width);
    columnKinds_.append(kind);
    // Each existing row gets a cell in the new column, so every cell exists and takes the column's
    // kind.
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
    table_->SetBoldColumn(column);
}

// The pattern is kept on the column's header item. Without a header item nothing is stored.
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
        // value() gives a default kind for a column without a recorded kind.
        SetKind(cell.get(), columnKinds_.value(column));
        // Column 0 holds the row's label and its data.
        if (column == 0) {
            cell->setText(label);
            cell->setData(kRowDataRole, data);
        }
        table_->setItem(row, column, cell.release());
    }
    return row;
}

// The editors are closed before the rows go, so none is left on a removed row. Their notices are
// ignored meanwhile.
void CEditableList::DeleteAllRows() {
    DestroyListEditors();
    table_->setRowCount(0);
}

int CEditableList::GetRowCount() const {
    return table_->rowCount();
}

qint64 CEditableList::GetRowData(int row) const {
    const QTableWidgetItem* cell = table_->item(row, 0);
    // A missing row reads as 0, the same as a row whose data is 0.
    return cell != nullptr ? cell->data(kRowDataRole).toLongLong() : 0;
}

void CEditableList::SetRowIcon(int row, const QIcon& icon) {
    if (QTableWidgetItem* cell = table_->item(row, 0)) {
        cell->setIcon(icon);
    }
}

QList<int> CEditableList::GetSelectedRows() const {
    QList<int> rows;
    // selectedRows only lists rows whose every column is selected. They are sorted so callers get
    // ascending order.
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
    // Combo entries take their parts from CListChoice::data, and check-list options take theirs
    // from CListOption::icon. The selection is set only when SetEntries accepted the cell.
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
        // The index follows the text's position among the entries, or -1 when the text is not one
        // of them. The text is shown either way. For example, with entries {"A", "B"}, "B" gives
        // 1.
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
    // -1 stands both for "not a combo" and for "no selection".
    return cell != nullptr && KindOf(cell) == EListCell::Combo ? cell->data(kIndexRole).toInt()
                                                               : -1;
}

qint64 CEditableList::GetComboData(int row, int column) const {
    const int index = GetComboIndex(row, column);
    if (index < 0) {
        return 0;
    }
    // value() gives 0 when the parts list is shorter than the index.
    return table_->item(row, column)->data(kEntryPartsRole).toList().value(index).toLongLong();
}

bool CEditableList::SetComboIndex(int row, int column, int index) {
    QTableWidgetItem* cell = table_->item(row, column);
    if (cell == nullptr || KindOf(cell) != EListCell::Combo) {
        return false;
    }
    const QStringList choices = cell->data(kEntryTextsRole).toStringList();
    // An index outside the entries means no selection (-1). The call still succeeds.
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
    // Only indices of existing options are kept, in ascending order and once each. For example,
    // with three options, {5, 2, 0, 2} becomes {0, 2}.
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
    // An invalid date leaves the cell blank.
    cell->setText(date.isValid() ? date.toString(kDateFormat) : QString());
    return true;
}

void CEditableList::DestroyListEditors() {
    // While this flag is set, OnCheckListEnded and OnEditEnded drop any notice, so closing the
    // editors here ends no edit.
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
    // visualItemRect is in viewport coordinates. The box is a child of the table, so the rectangle
    // is shifted by the viewport's offset.
    const QRect cellRect = table_->visualItemRect(cell).translated(table_->viewport()->pos());
    checkList_->setAccessibleName(ColumnTitle(table_->indexFromItem(cell)));
    checkList_->Show(table_, row, column, cellRect, icons, ToIntList(cell->data(kCheckedRole)),
                     cell->data(kEntryTextsRole).toStringList());
}

void CEditableList::OnCheckListEnded(int row, int column, int endingKey) {
    if (dropping_) {
        return;
    }
    // Escape drops the changes. Any other key, or the loss of focus, stores the checked options.
    if (endingKey != kEndingKeyEscape) {
        SetCheckedOptions(row, column, checkList_->GetCheckedIndices());
    }
    // The box reports Tab and Shift+Tab alike, so from a check list the walk always goes forward.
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
    // A cell's place in reading order is row × columns + column. For example, with 3 columns, the
    // cell at row 1, column 2 is 5, and forward leads to 6, which is row 2, column 0.
    const int columns = table_->columnCount();
    const int cells = table_->rowCount() * columns;
    int position = row * columns + column;
    for (int step = 0; step < cells; ++step) {
        position += forward ? 1 : -1;
        // The walk stops at the first or last cell and does not wrap around. The step bound also
        // ends it when no cell opens an editor.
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
