#pragma once

#include <QStringList>

class QWidget;

namespace uitest {

// What a page shows, one line per visible control in creation order: an edit's text, a list's
// chosen entry, a check box as "[x] text" or "[ ] text", a row of a table or tree as its cells
// joined by " | " (a check cell as "[x]" or "[ ]", a checkable tree item as "[x] text").
QStringList ShownLines(const QWidget* page);

}  // namespace uitest
