/*
 * Stores each list cell's editor kind, entries and values in data roles of its table item and
 * derives from the kind the item flags the view uses. It also holds conversion helpers that the
 * table and the list share.
 */
#include "ListCells.h"

namespace listcell {

namespace {

Qt::ItemFlags FlagsOf(EListCell kind) {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // For example, a Check cell gets enabled, selectable and user-checkable but not editable, and
    // a None cell only enabled and selectable.
    if (OpensEditor(kind)) {
        flags |= Qt::ItemIsEditable;
    }
    if (kind == EListCell::Check) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

}  // namespace

QString ColumnTitle(const QModelIndex& index) {
    return index.model()->headerData(index.column(), Qt::Horizontal).toString();
}

EListCell KindOf(const QModelIndex& index) {
    // An item with no kind stored converts to 0, the first enumerator, None.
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
    // The list's value() gives an empty string for any index out of range, including -1.
    return cell->data(kEntryTextsRole).toStringList().value(index);
}

// Indices out of range are skipped and the order of `checked` is kept: options A, B, C with
// checked {2, 0} show "C, A".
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
    // A value that is not a list gives an empty result.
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

bool IsSimpleKind(EListCell kind) {
    return kind == EListCell::None || kind == EListCell::Text || kind == EListCell::Check ||
           kind == EListCell::Date;
}

void SetKind(QTableWidgetItem* cell, EListCell kind) {
    cell->setData(kKindRole, static_cast<int>(kind));
    cell->setFlags(FlagsOf(kind));
    if (kind == EListCell::Check) {
        // A check cell keeps a state it already has; any other kind loses the check state, so no
        // box is painted for it.
        if (!cell->data(Qt::CheckStateRole).isValid()) {
            cell->setCheckState(Qt::Unchecked);
        }
    } else {
        cell->setData(Qt::CheckStateRole, QVariant());
    }
}

}  // namespace listcell
