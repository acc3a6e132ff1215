/*
 * Builds device store files for the main-window tests and drives the real window. WriteStore turns
 * device records into devices.xml text through StoreOf and writes it into the data folder. Start
 * then builds the window on the data, plug-in and program folders and waits until it is active.
 * The item helpers read object IDs from the window's tree, and Click expands and scrolls so the
 * click lands on a visible label. Start must run before any helper that calls Tree().
 */
#include "FrameTest.h"

#include <QTreeWidgetItemIterator>

#include "DeviceTestSupport.h"
#include "WaitLimit.h"
#include "base/FileHelpers.h"

namespace uitest {

// Fields follow StoredDevice: id, type, deviceId, pid, then address, partition, flags and name. A
// child's pid is its transmitter's deviceId, so object 8 (deviceId 200) has no children.
const std::vector<StoredDevice> kSampleTree = {
    {1, "SPI.TEST.01", 100, -1},
    {2, "PAR.TEST.01", -1, 100, 0, 0},
    {3, "PKP.TEST.01", -1, 100, 3, 0, 1},
    {4, "PKP.TEST.01", -1, 100, 4, 0},
    {5, "EXT.TEST.01", -1, 100, 5},
    {6, "BUS.TEST.01", -1, 100},
    {7, "PAR.TEST.01", -1, 100, 1, 0, 0, "Офис"},
    {8, "SPI.TEST.01", 200, -1, 0, 0, 0, "Склад"},
};

std::string StoreOf(const std::vector<StoredDevice>& devices) {
    std::string items;
    for (const StoredDevice& d : devices) {
        // Each device becomes one list item with every field as text, so an omitted address,
        // partition or flags is written as "0".
        items += devicetest::ListItemText(d.id, d.type,
                                          {{"Name", d.name},
                                           {"DeviceID", std::to_string(d.deviceId)},
                                           {"PID", std::to_string(d.pid)},
                                           {"Address", std::to_string(d.address)},
                                           {"Partition", std::to_string(d.partition)},
                                           {"DeviceFlags", std::to_string(d.flags)}});
    }
    return devicetest::StoreText(items);
}

void FrameTest::TearDown() {
    // The window goes first, before the base fixture's own cleanup runs.
    frame_.reset();
    UiTest::TearDown();
}

std::string FrameTest::DataFile(const std::string& name) const {
    return JoinPath(DataFolder(), name);
}

std::string FrameTest::ReadData(const std::string& name) const {
    std::string text;
    ReadWholeFile(DataFile(name), text);
    return text;
}

void FrameTest::WriteData(const std::string& name, const std::string& text) const {
    // A failed ASSERT here returns only from this helper, so the calling test keeps running unless
    // it checks HasFatalFailure.
    ASSERT_TRUE(MakeFolders(DataFolder()));
    ASSERT_TRUE(WriteFileAtomically(DataFile(name), text));
}

void FrameTest::WriteStore(const std::vector<StoredDevice>& devices) const {
    WriteData("devices.xml", StoreOf(devices));
}

void FrameTest::Start() {
    // The old window is destroyed before the new one is built, so two frames never exist at once
    // on the same folders.
    frame_.reset();
    ASSERT_TRUE(MakeFolders(DataFolder()));
    ASSERT_TRUE(MakeFolders(ProgramFolder()));
    CMainFrame::Options options;
    options.folders = {DataFolder(), pluginFolder_, ProgramFolder()};
    frame_ = std::make_unique<CMainFrame>(options);
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), testsupport::kWaitLimitMs));
    QApplication::processEvents();  // the first layout of the panes is queued
}

QTreeWidgetItem* FrameTest::ItemOf(int objectId) const {
    QTreeWidgetItem* item = Tree()->FindItem(nullptr, objectId);
    // A non-fatal check: the test goes on, and callers get nullptr when the object has no item.
    EXPECT_NE(item, nullptr) << "no item of object " << objectId;
    return item;
}

std::vector<int> FrameTest::RootIds() const {
    return ChildIds(Tree()->invisibleRootItem());
}

std::vector<int> FrameTest::ChildIds(const QTreeWidgetItem* item) {
    std::vector<int> ids;
    // A null item yields an empty list.
    for (int n = 0; item != nullptr && n < item->childCount(); ++n) {
        ids.push_back(CDeviceTree::GetItemObjectId(item->child(n)));
    }
    return ids;
}

std::vector<int> FrameTest::SelectedIds() const {
    std::vector<int> ids;
    for (QTreeWidgetItem* item : Tree()->GetSelectedItems()) {
        ids.push_back(CDeviceTree::GetItemObjectId(item));
    }
    return ids;
}

int FrameTest::CurrentId() const {
    return CDeviceTree::GetItemObjectId(Tree()->currentItem());
}

QPoint FrameTest::LabelPoint(QTreeWidgetItem* item) const {
    // Collapsed ancestors would leave the item without a visible rectangle to click.
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
        parent->setExpanded(true);
    }
    Tree()->scrollToItem(item);
    // With a 16-pixel icon and a rectangle starting at x 20, the point is at x 48, in the row's
    // vertical middle.
    const QRect rect = Tree()->visualItemRect(item);
    // Beside the icon, on the first letters of the text.
    return {rect.left() + Tree()->iconSize().width() + 12, rect.center().y()};
}

void FrameTest::Click(QTreeWidgetItem* item, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers) const {
    QTest::mouseClick(Tree()->viewport(), button, modifiers, LabelPoint(item));
    // Lets the work queued by the click run before the test checks its effects.
    QApplication::processEvents();
}

}  // namespace uitest
