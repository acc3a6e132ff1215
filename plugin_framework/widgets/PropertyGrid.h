#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

class CPropertyTree;
class QTreeWidgetItem;

// A property grid: rows of a caption and a value, grouped under category rows that the user can
// collapse. Used by the settings dialog and the device pages.
//
// Every row carries a signed 32-bit id chosen by the caller (negative ids are fine); the calls
// below find a row by its id (the first row added with it). Row kinds:
//  - category: a caption; the rows added after it belong to it, until the next category;
//  - list: one of a fixed set of choices; its value is the shown label of the chosen entry;
//  - edit: free text;
//  - check: a check box; its value is "0" or "1".
// Values are texts, shown and read exactly as they stand: nothing is converted with the locale.
//
// The user edits a value in place: a click on the value (or F2, or typing) opens the editor. An
// edit is committed with Enter, by leaving the editor, or, in a list row, by picking a choice;
// Escape drops it. A committed value that differs from the one shown is announced once with
// ValueChanged, after the editor has closed, so a handler may change or rebuild the grid. Calls
// of the program (adding, deleting, setting values, collapsing) never announce anything.
class CPropertyGrid : public QWidget {
    Q_OBJECT

public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    // Width in pixels of the caption column; the value column takes the rest.
    void SetCaptionWidth(int pixels);
    // The name a screen reader gives the grid: the grid's and that of the table inside it, which
    // is what a screen reader reads. Its two columns are named "Параметр" and "Значение".
    void SetTableName(const QString& name);

    // Adding rows. A row goes under the category added last (at the top level before the first
    // category); a collapsed category is expanded again so that the new row shows.
    void AddCategory(qint32 id, const QString& caption);
    // `selected` is the index of the chosen entry; out of range leaves the value empty.
    void AddListRow(qint32 id, const QString& caption, const QStringList& choices, int selected);
    void AddEditRow(qint32 id, const QString& caption, const QString& value);
    void AddCheckRow(qint32 id, const QString& caption, bool checked);

    bool HasRow(qint32 id) const;
    // Deletes the row; a category goes together with its rows. False when there is no such row.
    bool DeleteRow(qint32 id);
    void DeleteAllRows();
    // Collapses a category row so that its rows are hidden until the user expands it.
    void CollapseCategory(qint32 id);

    // The row's value (empty for a category or a missing row).
    QString GetValue(qint32 id) const;
    // A list row's chosen index, -1 when nothing is chosen or the row is no list row.
    int GetChoiceIndex(qint32 id) const;
    // Shows a new value without a change notice. A list row chooses the entry with that label
    // (and shows the text with no entry chosen when none has it); a check row takes "0"/"1".
    bool SetValue(qint32 id, const QString& value);

    // Makes an edit row's editor refuse characters: typed text must match `pattern` in whole
    // (for example "[0-9]*"). Without a pattern the editor keeps whatever the user types and
    // the ValueChanged handler decides.
    void SetEditPattern(qint32 id, const QRegularExpression& pattern);

    // Stops repainting while the grid is rebuilt; nested calls count.
    void LockUpdates();
    void UnlockUpdates();

signals:
    // A committed edit of the user: the row's id and its new value text.
    void ValueChanged(qint32 id, const QString& value);

private:
    QTreeWidgetItem* FindRow(qint32 id) const;
    QTreeWidgetItem* AddRow(qint32 id, const QString& caption, int kind);

    CPropertyTree* tree_;
    int lockCount_ = 0;
};
