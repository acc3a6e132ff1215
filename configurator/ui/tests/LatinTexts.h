#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace uitest {

// Whether a text as a user reads it holds a Latin letter: accelerator marks, the key hint after
// a tab and file name patterns such as "(*.log)" aside.
bool HasLatinWord(const QString& text);

// The texts of a window a user sees that hold a Latin word, each with where it stands: the
// window title, the visible labels and buttons, the tool tips and accessible names of the
// visible widgets, the entries of visible drop-down lists (but paths, which name the user's
// folders) and the titles of visible column headers. Texts in `allowed` are let through.
QStringList LatinTextsOf(const QWidget* window, const QStringList& allowed = {});

// The same for the visible items of a menu.
QStringList LatinTextsOf(const QMenu* menu);

}  // namespace uitest
