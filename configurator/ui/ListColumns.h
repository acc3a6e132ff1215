#pragma once

#include <QString>
#include <vector>

class QTreeWidget;

// One column of a list in the program's dialogs: its title and the width it opens with.
struct ListColumn {
    QString title;
    int width;
};

// Gives a list its columns. Each opens at its width; when the user widens the dialog, the
// columns share the width the list has gained since it opened, in proportion to their opening
// widths, and they never get narrower than they opened.
void SetListColumns(QTreeWidget* list, const std::vector<ListColumn>& columns);
