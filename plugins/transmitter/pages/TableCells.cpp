/*
 * Clamps and restricts the numeric cells of the zone tables. A read cell is parsed, clamped to its
 * range and rewritten only when clamping changed it; each restricted column gets the same compiled
 * expression.
 */
#include "transmitter/pages/TableCells.h"

#include <algorithm>

#include "base/Config.h"
#include "widgets/EditableList.h"

int64_t ReadLimitedCell(CEditableList& list, int row, int column, int64_t minimum,
                        int64_t maximum) {
    const int64_t value = LeadingInt64(list.GetText(row, column).toStdString());
    const int64_t limited = std::clamp(value, minimum, maximum);
    // A cell already within range keeps its text exactly as typed.
    if (limited != value) {
        list.SetText(row, column, QString::number(limited));
    }
    return limited;
}

void RestrictColumns(CEditableList& list, int first, const char* pattern) {
    const QRegularExpression expression(QString::fromLatin1(pattern));
    for (int column = first; column < list.GetColumnCount(); ++column) {
        list.SetColumnPattern(column, expression);
    }
}
