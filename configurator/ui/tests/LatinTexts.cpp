/*
 * Collects the texts of a window or a menu that a user would read and that contain Latin letters.
 * LatinTextsOf builds a list of the window and every child that would be visible with it, then
 * reads the title, tool tips, accessible names and the kind-specific texts of labels, buttons,
 * drop-down entries and column headers. Each text goes through Note, which keeps it only if it is
 * not in the allowed list and HasLatinWord flags it, prefixed with a place from Where. The menu
 * overload does the same for visible non-separator actions, with nothing allowed.
 */
#include "LatinTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace uitest {

namespace {

// Adds `text` under `where` when it holds a Latin word and is not allowed.
void Note(QStringList& found, const QString& where, const QString& text,
          const QStringList& allowed) {
    // The allowed list is matched against the whole text exactly, not against part of it.
    if (!allowed.contains(text) && HasLatinWord(text)) {
        found << where + ": " + text;
    }
}

// The place is the class name plus the object name, so a label named "statusReady" reads "QLabel
// statusReady".
QString Where(const QWidget* widget) {
    return QString(widget->metaObject()->className()) + " " + widget->objectName();
}

}  // namespace

bool HasLatinWord(const QString& text) {
    // Matches one pair of parentheses holding a '*' and no inner parentheses: in "Файлы с
    // событиями(*.log)" the "(*.log)" is removed, while "All Files(*.*)" still leaves "All Files",
    // which is reported. Both patterns are static, so they are compiled once.
    static const QRegularExpression kFilePattern(R"(\([^()]*\*[^()]*\))");
    static const QRegularExpression kLatin("[A-Za-z]");
    // Only the part before the first tab is read, so "Open\tCtrl+O" is checked as "Open"; removing
    // '&' turns "&Файл" into "Файл".
    QString read = text.section('\t', 0, 0);
    read.remove('&');
    read.remove(kFilePattern);
    return read.contains(kLatin);
}

QStringList LatinTextsOf(const QWidget* window, const QStringList& allowed) {
    QStringList found;
    Note(found, "title", window->windowTitle(), allowed);
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<const QWidget*>()) {
        // isVisibleTo judges visibility relative to the window, so children are found even while
        // the window itself is hidden.
        if (child->isVisibleTo(window)) {
            widgets << child;
        }
    }
    for (const QWidget* widget : widgets) {
        const QString where = Where(widget);
        Note(found, where + " tool tip", widget->toolTip(), allowed);
        Note(found, where + " accessible name", widget->accessibleName(), allowed);
        // The branches are exclusive: each widget is read as a label, a button, a drop-down list
        // or a header, and widgets of any other kind give only their tool tip and accessible name.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            Note(found, where, label->text(), allowed);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            Note(found, where, button->text(), allowed);
        } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                // Entries that start with '/' are skipped as folder paths.
                if (!box->itemText(i).startsWith('/')) {
                    Note(found, where + " entry", box->itemText(i), allowed);
                }
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            // The model check in the loop condition makes a header without a model give no
            // columns.
            for (int section = 0; header->model() != nullptr && section < header->count();
                 ++section) {
                if (!header->isSectionHidden(section)) {
                    Note(found, where + " column",
                         header->model()->headerData(section, header->orientation()).toString(),
                         allowed);
                }
            }
        }
    }
    return found;
}

QStringList LatinTextsOf(const QMenu* menu) {
    QStringList found;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            // Menu items have no allowed list.
            Note(found, "menu item", action->text(), {});
        }
    }
    return found;
}

}  // namespace uitest
