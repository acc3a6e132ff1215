#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "UiTest.h"
#include "WaitLimit.h"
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

// Rows as a message shows them, one indented line each.
inline std::string DescribeRows(const std::vector<std::string>& rows) {
    std::string shown;
    for (const std::string& row : rows) {
        shown += "\n  " + row;
    }
    return shown;
}

// Every row of a job: its line and " - OK", no failure and no warning.
inline void ExpectAllOk(const std::vector<std::string>& rows, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_GE(rows.size(), 3u) << "the opening, a command and the closing; shown:"
                               << DescribeRows(rows);
    for (const std::string& row : rows) {
        EXPECT_TRUE(row.size() >= 6 && row.compare(row.size() - 6, 6, "| - OK") == 0) << row;
    }
}

// How long a job of a test may run.
inline constexpr int kJobLimitMs = testsupport::kWaitLimitMs;

// Watches the progress dialog of class Dialog once it opens (the job's start comes after this
// call): `whileRunning` first, then, once the job has ended, `atEnd` and "Выход". A job still
// running after `limitMs` fails the test and is stopped.
template <class Dialog>
void CloseWhenFinished(std::function<void(Dialog&)> atEnd,
                       std::function<void(Dialog&)> whileRunning = {}, int limitMs = kJobLimitMs) {
    WhenDialogOpens<Dialog>([atEnd, whileRunning, limitMs](Dialog& dialog) {
        if (whileRunning) {
            whileRunning(dialog);
        }
        if (!QTest::qWaitFor([&] { return dialog.IsFinished(); }, limitMs)) {
            QWidget* modal = QApplication::activeModalWidget();
            std::string shown;
            if constexpr (std::is_same_v<Dialog, CProcessCommandDlg>) {
                shown = DescribeRows(ProgressRows(dialog));
            }
            ADD_FAILURE() << "the job did not end; the window on top is "
                          << (modal != nullptr ? modal->objectName().toStdString() : "none")
                          << shown;
            QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.IsFinished(); }, limitMs));
        }
        EXPECT_EQ(dialog.GetButton()->text(), "Выход");
        if (atEnd) {
            atEnd(dialog);
        }
        QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
    });
}

// Answers the plug-in's "Новый пароль" with that password once the password command of a job
// asks for it, as late as a job's time limit.
inline void TypeNewPasswordWhenAsked(const QString& password) {
    WhenModalOpens([](QWidget* w) { return w->objectName() == "CPasswordDlg"; },
                   [password](QWidget* dialog) {
                       auto* edit = Find<QLineEdit>(dialog, "id1010");
                       TypeText(edit, password);
                       // Enter without running the events it queues: the dialog's loop ends
                       // before the watch of the job's dialog can start inside it and wait for
                       // the job that waits for this dialog.
                       QTest::keyClick(edit, Qt::Key_Return);
                   },
                   kJobLimitMs);
}

}  // namespace uitest
