#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTableWidgetItem>
#include <QVariant>

#include "EditableList.h"

// How the editable list keeps a cell's editor kind and value in its table item.
namespace listcell {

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

// Dates are shown and typed in this form, whatever the locale.
inline constexpr char kDateFormat[] = "dd.MM.yyyy";

EListCell KindOf(const QModelIndex& index);
EListCell KindOf(const QTableWidgetItem* cell);
// Text, combo, date and check-list cells open an editor; check cells toggle in place.
bool OpensEditor(EListCell kind);
// The kinds that need no entries: none, text, check and date.
bool IsSimpleKind(EListCell kind);

// Gives the cell its editor kind; the shown text stays.
void SetKind(QTableWidgetItem* cell, EListCell kind);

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

// The title of the cell's column, by which a screen reader names the cell's editor.
QString ColumnTitle(const QModelIndex& index);

// The shown text of a combo cell's choice (empty for -1).
QString ComboText(const QTableWidgetItem* cell, int index);
// The shown text of a check-list cell: the checked options' texts.
QString CheckListText(const QStringList& options, const QList<int>& checked);

QList<int> ToIntList(const QVariant& value);
QVariantList ToVariantList(const QList<int>& numbers);

}  // namespace listcell
