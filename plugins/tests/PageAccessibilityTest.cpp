// What a screen reader finds on the pages of every delivered plug-in module: on every tab, every
// control a user acts on has a name, and every table and grid has a name and names its columns by
// their titles.
#include <QAccessible>
#include <QListView>

#include "PageModuleTest.h"

namespace {

QString NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// A control that takes the focus itself; the text field of a spin box hands it to the spin box.
bool TakesFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

class PageAccessibilityTest : public PageModuleTest {
protected:
    // Checks the controls of one shown page; returns the number of tables and grids on it.
    static int CheckPage(QWidget* page) {
        int tables = 0;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            QAbstractItemView* view = AsView(widget);
            if (!widget->isVisible() || (view == nullptr && !TakesFocus(widget))) {
                continue;
            }
            const QString what = widget->metaObject()->className() + QStringLiteral(" ") +
                                 widget->objectName() + QStringLiteral(" of ") + page->objectName();
            EXPECT_FALSE(NameOf(widget).isEmpty()) << what.toStdString() << " has no name";
            if (view == nullptr || qobject_cast<QListView*>(view) != nullptr) {
                continue;
            }
            ++tables;
            QAccessibleTableInterface* table =
                QAccessible::queryAccessibleInterface(view)->tableInterface();
            if (table == nullptr) {
                ADD_FAILURE() << what.toStdString() << " is no table to a screen reader";
                continue;
            }
            for (int column = 0; column < table->columnCount(); ++column) {
                // Qt names a column without a title by its number, counted from 1.
                const QString title = table->columnDescription(column);
                EXPECT_FALSE(title.isEmpty()) << what.toStdString() << " column " << column;
                EXPECT_NE(title, QString::number(column + 1))
                    << what.toStdString() << " column " << column << " is named by its number";
            }
        }
        return tables;
    }
};

TEST_F(PageAccessibilityTest, EveryTableAndControlOfEveryPageHasAName) {
    int tables = 0;
    const int pages = ForEveryTab([&tables](const std::string&, const QString&, QWidget* page) {
        tables += CheckPage(page);
    });
    EXPECT_GT(pages, 100) << "the tabs of every module";
    EXPECT_GT(tables, 60) << "the grids and tables of those tabs";
}

}  // namespace
