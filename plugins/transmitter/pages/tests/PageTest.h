#pragma once

#include <QString>
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WidgetTest.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PageMessages.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/tests/HostRecorder.h"
#include "plugin_framework/tests/RunOnWorker.h"

class CEditableList;
class CPropertyGrid;
class QDialog;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// A device plug-in of the pages' families opened in this process as the program opens it: its
// device class, its pages registered as its PluginLoad registers them, one object with an "ID"
// and a recording host, its page host created (request 9) in the fixture's window and the
// object attached (request 10). Tests then work the pages as a user would.
class PageTest : public WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Open(std::string_view typeId);
    // Destroys the page host's window, as its parent's end does, and has it made anew
    // (request 9).
    void RemakePageHost();
    // Another object of the plug-in (with an "ID" and the recording host), attached at once.
    void OpenAnotherObject();

    CDevice& Device() const;
    CDeviceViewHelper& Pages() const { return module_->GetPages(); }
    template <class TPage>
    TPage& Page(size_t tab) const {
        auto* page = dynamic_cast<TPage*>(Pages().GetPage(tab));
        if (page == nullptr) {
            throw std::logic_error("tab " + std::to_string(tab) + " is another page");
        }
        return *page;
    }
    QTabWidget* Tabs() const;
    // Clicks the tab's title, as a user switches tabs.
    void ShowTab(int tab);

    // Requests of the program on the object; `onWorker` sends them from a thread of their own
    // while the GUI thread keeps processing events, as during a connection job.
    int32_t Attach();
    int32_t AcceptAnswer(int32_t code, std::vector<uint8_t> answer, bool onWorker = false);
    int32_t BuildBlock(int32_t code, std::vector<uint8_t>& block, bool onWorker = false);
    // Parameter values as the program reads them (request 2).
    std::string Parameter(int32_t id) const { return Device().GetParameterText(id); }

    // The write codes of the host callbacks code 1 (edits), in order, since the last
    // ForgetCallbacks.
    std::vector<int32_t> WriteCodes() const;
    void ForgetCallbacks() { forgotten_ = host_.Calls().size(); }

    // Property grid: the row with that caption under the category with that caption.
    static QTreeWidgetItem* GridRow(CPropertyGrid* grid, const QString& category,
                                    const QString& caption);
    static QTreeWidget* GridTree(CPropertyGrid* grid);
    // Clicks the value of a row; the editor that opens has the focus.
    static void ClickGridValue(CPropertyGrid* grid, const QString& category,
                               const QString& caption);
    // Replaces an edit row's text by typing and commits it with Enter.
    static void TypeIntoGrid(CPropertyGrid* grid, const QString& category, const QString& caption,
                             const QString& text);
    // Picks the entry of a list row with that label: arrow keys in the drop-down list, then
    // Enter.
    static void PickInGrid(CPropertyGrid* grid, const QString& category, const QString& caption,
                           const QString& label);

    // The edit of that control number on the shown tab.
    QLineEdit* Edit(int control) const;
    // Clicks the edit, deletes its text with Backspace and types the new text.
    void RetypeEdit(int control, const QString& text);

    // Editable list: opens a cell with a double click and replaces its text by typing; the edit
    // ends with `endKey` (none: the editor stays open).
    static void TypeIntoCell(CEditableList* list, int row, int column, const QString& text,
                             Qt::Key endKey = Qt::Key_Return);

    // Once the modal dialog of that object name shows (while the code under test waits in its
    // exec), calls `answer` with it; the dialog's event loop runs the answer. Gives up after
    // about five seconds.
    void AnswerModalDialog(const QString& objectName, std::function<void(QDialog*)> answer);
    // Once a pop-up menu shows, notes the texts of its actions and clicks the action of that
    // object name.
    void ChooseMenuAction(const QString& objectName, QStringList* texts = nullptr);
    // Clicks a dialog's button of that object name ("id1" OK, "id2" Отмена).
    static void ClickButton(QWidget* dialog, const QString& objectName);

    // Types a text into the focused editor key by key (Cyrillic letters too).
    static void TypeText(QWidget* editor, const QString& text);

    // Message boxes of the pages, answered with OK and recorded.
    struct ShownMessage {
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<ShownMessage> messages_;

private:
    void NewObject();
    void CreatePageHost();
    // Calls `act` on the GUI thread once `find` gives a widget, polling every 10 ms.
    void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act);
    int32_t Send(int32_t code, PluginRequest& request) const;

    std::unique_ptr<CPluginModule> module_;
    HostRecorder host_;
    size_t forgotten_ = 0;
    int32_t index_ = -1;
    PageMessageAnswerer previousAnswerer_;
};
