#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>
#include <memory>
#include <string>

#include "HostRecorder.h"
#include "WidgetTest.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceAllocator.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PageMessages.h"
#include "widgets/EditableList.h"

// A panel-side plug-in's pages as the program shows them: the pages that PluginLoad of a type id
// registers, in their host window, with a real device object of the plug-in's class attached and
// the recording host as its program. Message boxes are answered with OK and recorded.
class PageFixture : public WidgetTest {
protected:
    static constexpr int32_t kObjectId = 12;

    struct Message {
        QString text;
        QString caption;
    };

    void SetUp() override;
    void TearDown() override;

    // Loads the pages of a type id and attaches a new object of its device class.
    void Open(const std::string& typeId);
    CDevice& Device() { return *device_; }
    CDeviceViewHelper& Pages() { return pages_; }
    // Shows tab `tab` and returns its page window.
    QWidget* ShowTab(int tab);
    // A control of the shown page by its object name.
    template <class T>
    T* Find(const QString& name) const {
        T* found = currentPage_ != nullptr ? currentPage_->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void Reattach() { pages_.AttachDevice(device_); }

    // What the attached object answers to a query of the program for output records, into room
    // for `room` records.
    std::vector<ControlOutputRecord> QueryRecords(int32_t kind, size_t room);

    // The parameter edits reported to the program: {object ID, command code}.
    std::vector<std::pair<int32_t, int32_t>> Edits() const { return host_.Edits(); }

    // ---- Driving a table as a user ----
    QTableWidget* Table(CEditableList* list) const { return list->findChild<QTableWidget*>(); }
    QRect CellRect(CEditableList* list, int row, int column) const;
    // Opens a cell's editor: a double click, or F2 on the cell when its row is the selected one.
    void DoubleClickCell(CEditableList* list, int row, int column);
    // Opens a text cell, replaces its text by typing and ends the edit with Enter.
    void TypeInto(CEditableList* list, int row, int column, const QString& text);
    // Opens a combo cell and picks entry `index` with the keyboard, ended with Enter.
    void PickInCell(CEditableList* list, int row, int column, int index);
    // Opens a check-list cell, clicks the options and ends the edit with Enter.
    void ToggleOptions(CEditableList* list, int row, int column, const QList<int>& options);
    // Clicks the box of a check cell.
    void ClickCheckCell(CEditableList* list, int row, int column);
    // Types a text key by key, Cyrillic letters included.
    static void TypeText(QWidget* widget, const QString& text);
    // Clicks a check box on its box.
    static void ClickBox(QAbstractButton* box);
    // Picks entry `index` of a drop-down list with the keyboard.
    static void PickInList(QComboBox* list, int index);

    HostRecorder host_;
    std::vector<Message> messages_;

private:
    std::unique_ptr<CDevice::Allocator> allocator_;
    std::shared_ptr<CDevice> device_;
    CDeviceViewHelper pages_;
    QWidget* currentPage_ = nullptr;
    PageMessageAnswerer previousAnswerer_;
};
