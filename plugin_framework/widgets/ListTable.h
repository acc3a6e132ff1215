#pragma once

#include <QTableWidget>

class CEditableList;
class CListCellDelegate;

// The table behind the editable list: opens the editor of each cell kind (the check-list box
// for check-list cells), routes the end of every edit to the list, and reports right clicks.
class CListTable : public QTableWidget {
public:
    explicit CListTable(CEditableList* owner);

    void SetBoldColumn(int column);
    // Closes an open editor of the delegate without committing it.
    void DropEditor();

    using QTableWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The context menu asked for from the keyboard: a right click on the current row.
    void AnnounceCurrentRow();

    CEditableList* owner_;
    CListCellDelegate* delegate_;
};
