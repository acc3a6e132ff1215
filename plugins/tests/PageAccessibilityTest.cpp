// What a screen reader finds on the pages of every delivered plug-in module, opened as the program
// opens it (PluginLoad, an object, its page host made in a window and the object attached): on
// every tab, every control a user acts on has a name, and every list, table and grid has a name
// and names its columns by their titles.
#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>
#include <QListView>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "HostRecorder.h"
#include "IrvakPluginApi.h"
#include "WidgetTest.h"
#include "base/FileHelpers.h"
#include "base/SharedLibrary.h"

namespace {

// The modules stay open until the process ends: their widgets' code must outlive every window.
std::vector<std::unique_ptr<CSharedLibrary>>& OpenModules() {
    static std::vector<std::unique_ptr<CSharedLibrary>> modules;
    return modules;
}

std::vector<std::string> DeliveredTypeIds() {
    std::vector<std::string> files;
    EXPECT_TRUE(FindFiles(IRVAK_PLUGIN_DIR, "*.so", files, false));
    std::vector<std::string> typeIds;
    for (const std::string& file : files) {
        typeIds.push_back(file.substr(0, file.size() - 3));
    }
    return typeIds;
}

QString NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// A control that takes the focus itself; the text field of a spin box hands it to the spin box.
bool TakesFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// A list, table or tree; the header of a table is part of the table.
QAbstractItemView* AsView(QWidget* widget) {
    return qobject_cast<QHeaderView*>(widget) != nullptr ? nullptr
                                                         : qobject_cast<QAbstractItemView*>(widget);
}

class PageAccessibilityTest : public WidgetTest {
protected:
    // The page host of a new object of the module, in the window; null when the module has
    // none.
    QWidget* OpenPages(const std::string& typeId) {
        auto module = std::make_unique<CSharedLibrary>();
        if (!module->Open(std::string(IRVAK_PLUGIN_DIR) + "/" + typeId + ".so")) {
            ADD_FAILURE() << module->GetError();
            return nullptr;
        }
        PluginLoadFn load = nullptr;
        CreatePluginObjectFn create = nullptr;
        if (!module->Bind("PluginLoad", load) || !module->Bind("CreatePluginObject", create) ||
            !module->Bind("PluginObjectHandler", handler_)) {
            ADD_FAILURE() << "entry points missing";
            return nullptr;
        }
        OpenModules().push_back(std::move(module));
        load();
        index_ = create();
        const std::string config = "ID=5";
        Send(kPluginRequestImportConfig, config.c_str(), static_cast<uint32_t>(config.size() + 1),
             nullptr, 0);
        PluginHostCallbackSetup setup = host_.Setup();
        Send(kPluginRequestSetHostCallback, &setup, sizeof setup, nullptr, 0);
        QWidget* parent = &window_;
        QWidget* frame = nullptr;
        EXPECT_EQ(Send(kPluginRequestCreatePages, &parent, sizeof parent, &frame, sizeof frame),
                  kPluginStatusOk);
        EXPECT_EQ(Send(kPluginRequestAttachPages, nullptr, 0, nullptr, 0), kPluginStatusOk);
        return frame;
    }

    int32_t Send(int32_t code, const void* input, uint32_t inputSize, void* output,
                 uint32_t outputSize) {
        PluginRequest request = MakePluginRequest(input, inputSize, output, outputSize);
        int32_t status = -7;
        handler_(index_, code, &request, &status);
        return status;
    }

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

    HostRecorder host_;
    PluginObjectHandlerFn handler_ = nullptr;
    int32_t index_ = -1;
};

TEST_F(PageAccessibilityTest, EveryTableAndControlOfEveryPageHasAName) {
    auto* layout = new QVBoxLayout(&window_);
    ShowWindow();
    int tables = 0;
    int pages = 0;
    for (const std::string& typeId : DeliveredTypeIds()) {
        SCOPED_TRACE(typeId);
        QWidget* frame = OpenPages(typeId);
        ASSERT_NE(frame, nullptr);
        layout->addWidget(frame);
        frame->show();
        auto* tabs = frame->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            tables += CheckPage(tabs->widget(tab));
            ++pages;
        }
        frame->hide();
    }
    EXPECT_GT(pages, 100) << "the tabs of every module";
    EXPECT_GT(tables, 60) << "the grids and tables of those tabs";
}

}  // namespace
