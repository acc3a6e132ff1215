#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

#include "ui/ProcessCommandDlg.h"

namespace uitest {

// The rows of a command progress dialog as "process|result".
inline std::vector<std::string> ProgressRows(const CProcessCommandDlg& dialog) {
    std::vector<std::string> rows;
    const QTreeWidget* list = dialog.GetList();
    for (int n = 0; n < list->topLevelItemCount(); ++n) {
        const QTreeWidgetItem* row = list->topLevelItem(n);
        rows.push_back((row->text(0) + "|" + row->text(1)).toStdString());
    }
    return rows;
}

}  // namespace uitest
