/*
 * Turns what a page shows into plain text lines that a test can compare with a list. ShownLines
 * walks every widget under the page that would be visible if the page were visible, in
 * findChildren order, and adds one line for each edit, combo box and check box. Tables and trees
 * go through AddTableRows and AddTreeRows, which add one line per row with the cells joined by " |
 * ". Mark gives all of them the same notation for a check state, and a widget of any other kind
 * adds no line.
 */
#include "ShownLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace uitest {

namespace {

// Only Qt::Checked gives "[x]", so a partially checked state also shows as "[ ]".
QString Mark(Qt::CheckState state) {
    return state == Qt::Checked ? "[x]" : "[ ]";
}

void AddTableRows(const QTableWidget* table, QStringList& lines) {
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* cell = table->item(row, column);
            // A position with no item still takes its place, so the columns stay aligned: cells
            // "a", none and "b" give "a |  | b".
            if (cell == nullptr) {
                cells.append("");
            } else if (cell->flags().testFlag(Qt::ItemIsUserCheckable)) {
                cells.append(Mark(cell->checkState()));
            } else {
                cells.append(cell->text());
            }
        }
        lines.append(cells.join(" | "));
    }
}

void AddTreeRows(const QTreeWidget* tree, QStringList& lines) {
    // The iterator visits every item depth-first, collapsed or not, each child right after its
    // parent; the const_cast is there only because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
        QStringList cells;
        for (int column = 0; column < tree->columnCount(); ++column) {
            const QString text = (*it)->text(column);
            cells.append((*it)->flags().testFlag(Qt::ItemIsUserCheckable)
                             ? Mark((*it)->checkState(column)) + " " + text
                             : text);
        }
        lines.append(cells.join(" | "));
    }
}

}  // namespace

QStringList ShownLines(const QWidget* page) {
    QStringList lines;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        // Visibility is judged relative to the page, so this works before the page itself is
        // shown, and a child of a hidden parent is skipped too.
        if (!widget->isVisibleTo(page)) {
            continue;
        }
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            lines.append(edit->text());
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            lines.append(list->currentText());
        } else if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
            lines.append(Mark(box->checkState()) + " " + box->text());
        } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            AddTableRows(table, lines);
        } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            AddTreeRows(tree, lines);
        }
    }
    return lines;
}

}  // namespace uitest
