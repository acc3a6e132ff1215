#pragma once

#include <QDate>
#include <QIcon>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include "widgets/CheckImageListBox.h"

class CImageBar;
class CListTable;

// How a cell is edited in place.
enum class EListCell {
    None,       // shown text only
    Text,       // free text
    Combo,      // one of a list of choices
    Check,      // a check box, toggled by a click or the space bar
    CheckList,  // any number of options, in a CCheckImageListBox below the cell
    Date,       // a date, shown and typed as dd.MM.yyyy
};

struct CListChoice {
    QString text;
    qint64 data = 0;
};

struct CListOption {
    QString text;
    QIcon icon;
};

// A table for the device pages: titled columns of set widths (a width of 0 hides a column until
// the user widens it in the header), rows whose first cell is their label and that carry an
// item data number and optionally an icon, full-row selection of one or more rows, and a cell
// editor kind per cell.
//
// The user opens a cell's editor by double-clicking it, clicking it in a selected row, pressing
// F2 or typing. Tab, Enter, Escape or the focus leaving end the edit: Escape drops it, the
// others keep the new value; Tab then opens the next editable cell. Every ended edit is announced
// with EditEnded (row, column and the ending key of EEndingKey) after the editor has closed, so
// the handler may change the table. A click on a check cell's box (or the space bar on the
// cell) toggles it and is announced as an edit ended with kEndingKeyNone. Calls of the program
// set values without announcing anything; DestroyListEditors drops an open edit without a
// notice.
//
// Texts are shown and read as they stand; nothing is converted with the locale.
class CEditableList : public QWidget {
    Q_OBJECT

public:
    explicit CEditableList(QWidget* parent = nullptr);
    ~CEditableList() override;

    // The name a screen reader gives the list: the list's and that of the table inside it, which
    // is what a screen reader reads. The columns are named by their titles.
    void SetTableName(const QString& name);

    // Appends a column. `kind` (None, Text, Check or Date) is the editor of its cells in rows
    // added later; cells of existing rows get it too.
    void AddColumn(const QString& title, int width, EListCell kind = EListCell::None);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    // The column whose texts are shown in bold; -1 for none.
    void SetBoldColumn(int column);
    // Makes the text editors of a column refuse characters: typed text must match `pattern` in
    // whole. Without a pattern the editor keeps what the user types.
    void SetColumnPattern(int column, const QRegularExpression& pattern);

    // Appends a row labelled `label` (its first cell) with `data` as its item data; returns its
    // index.
    int AddRow(const QString& label, qint64 data = 0);
    void DeleteAllRows();
    int GetRowCount() const;
    qint64 GetRowData(int row) const;
    void SetRowIcon(int row, const QIcon& icon);
    // The selected rows, in ascending order.
    QList<int> GetSelectedRows() const;

    // Cell editors. Setting one keeps the cell's shown text until a value is set.
    void SetCellEditor(int row, int column, EListCell kind);  // None, Text, Check or Date
    void SetCellCombo(int row, int column, const QList<CListChoice>& choices, int selected);
    void SetCellCheckList(int row, int column, const QList<CListOption>& options,
                          const QList<int>& checked);
    EListCell GetCellEditor(int row, int column) const;

    // Values. The shown text of any cell; SetText applies to None and Text cells and, in a
    // combo cell, chooses the choice of that text (none when no choice has it).
    QString GetText(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    // Combo cells: the chosen index (-1: none) and its item data (0 when none is chosen).
    int GetComboIndex(int row, int column) const;
    qint64 GetComboData(int row, int column) const;
    bool SetComboIndex(int row, int column, int index);
    // Check cells.
    bool IsChecked(int row, int column) const;
    bool SetChecked(int row, int column, bool checked);
    // Check-list cells: the indices of the checked options, in order.
    QList<int> GetCheckedOptions(int row, int column) const;
    bool SetCheckedOptions(int row, int column, const QList<int>& checked);
    // Date cells; an invalid date shows an empty cell.
    QDate GetDate(int row, int column) const;
    bool SetDate(int row, int column, const QDate& date);

    // Closes every open in-place editor without applying or announcing its edit.
    void DestroyListEditors();

    // The strip of images that can be dragged onto the list; hidden and empty until an owner
    // adds groups and shows it (it then takes 24 pixels below the table).
    CImageBar* GetImageBar() const { return imageBar_; }

signals:
    void EditEnded(int row, int column, int endingKey);
    // A right click on a row, or the context-menu key or Shift+F10 on the current row; -1 beside
    // the rows.
    void RowRightClicked(int row, const QPoint& globalPos);

private:
    friend class CListTable;

    // The end of an edit: announce it and, after Tab, open the next editable cell.
    void OnEditEnded(int row, int column, int endingKey, bool forward);
    void OpenNextEditor(int row, int column, bool forward);
    void OpenCheckList(int row, int column);
    void OnCheckListEnded(int row, int column, int endingKey);

    CListTable* table_;
    CCheckImageListBox* checkList_;
    CImageBar* imageBar_;
    QList<EListCell> columnKinds_;
    bool dropping_ = false;
};
