#pragma once

#include <QTreeWidgetItem>
#include <memory>
#include <string>
#include <vector>

#include "UiTest.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"

namespace uitest {

// One device object of a store written for a test.
struct StoredDevice {
    int id;
    std::string type;
    int deviceId;
    int pid;
    int address = 0;
    int partition = 0;
    int flags = 0;
    std::string name = {};
};

// Transmitter 100 (object 1) with a bus (6), partitions 0 (2) and 1 (7, named "Офис"), the
// panels 3 (master) and 4 in partition 0, and a module (5); transmitter 200 (8, named "Склад")
// without children. Shown in the order 1, 6, 2, 3, 4, 7, 5, 8.
extern const std::vector<StoredDevice> kSampleTree;

// The text of devices.xml holding these devices.
std::string StoreOf(const std::vector<StoredDevice>& devices);

// The real main window on a fresh data folder, with the test plug-ins (or those of pluginFolder_)
// and a program folder of its own (where IrvakConfigurator.xml may be put).
class FrameTest : public UiTest {
protected:
    void TearDown() override;

    std::string DataFolder() const { return temp_.File("data"); }
    std::string ProgramFolder() const { return temp_.File("program"); }
    std::string DataFile(const std::string& name) const;
    std::string ReadData(const std::string& name) const;
    void WriteData(const std::string& name, const std::string& text) const;
    void WriteStore(const std::vector<StoredDevice>& devices) const;

    // Builds and shows the window (the old one goes first) and lets it lay itself out.
    void Start();
    CMainFrame& Frame() const { return *frame_; }
    CDeviceTree* Tree() const { return frame_->GetTree(); }
    // The item of an object; fails the test when there is none.
    QTreeWidgetItem* ItemOf(int objectId) const;
    // The object IDs of the root items, or of an item's children, in order.
    std::vector<int> RootIds() const;
    static std::vector<int> ChildIds(const QTreeWidgetItem* item);
    // The object IDs of the selected items in display order.
    std::vector<int> SelectedIds() const;
    int CurrentId() const;

    // A click on an item's label (expanded parents first, so that it shows).
    void Click(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) const;
    QPoint LabelPoint(QTreeWidgetItem* item) const;

    testsupport::TempFolder temp_;
    // Where Start loads the plug-ins from.
    std::string pluginFolder_ = IRVAK_TEST_PLUGIN_DIR;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace uitest
