// The device tree: where new items go, how objects' changes show, and the multi-selection as a
// user drives it with the mouse and the keys.
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QSplitter>

#include "FrameTest.h"
#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceIcons.h"
#include "ui/InformationFrame.h"

namespace {

using uitest::FrameTest;
using uitest::StoredDevice;

class DeviceTreeTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        WriteStore(uitest::kSampleTree);
        Start();
        Tree()->expandAll();
    }

    // A new object of a type with its identity keys.
    CDeviceObject* Create(const std::string& type, int deviceId, int pid, int address,
                          int partition = 0) {
        CDeviceObject* object = Frame().GetDeviceHelper().CreateObject(-1, type, nullptr);
        EXPECT_NE(object, nullptr);
        if (object != nullptr) {
            object->ImportConfig("DeviceID=" + std::to_string(deviceId) + "\r\nPID=" +
                                 std::to_string(pid) + "\r\nAddress=" + std::to_string(address) +
                                 "\r\nPartition=" + std::to_string(partition) + "\r\n");
        }
        return object;
    }
    int Insert(int parentId, CDeviceObject* object) {
        QTreeWidgetItem* parent = parentId > 0 ? ItemOf(parentId) : nullptr;
        QTreeWidgetItem* item = Tree()->InsertDeviceItem(parent, object);
        EXPECT_NE(item, nullptr);
        return object->GetObjectId();
    }
    // A key event with modifiers already held (no modifier key of its own).
    void SendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(Tree(), &event);
        QApplication::processEvents();
    }
    void ContextMenuAt(const QPoint& position) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                                Tree()->viewport()->mapToGlobal(position));
        QApplication::sendEvent(Tree()->viewport(), &event);
    }
};

TEST_F(DeviceTreeTest, NewItemsGoToTheirPlaces) {
    // A transmitter goes before the first one whose DeviceID is not less.
    const int equal = Insert(0, Create("SPI.TEST.01", 100, -1, 0));
    const int between = Insert(0, Create("SPI.TEST.01", 150, -1, 0));
    const int last = Insert(0, Create("SPI.TEST.01", 900, -1, 0));
    EXPECT_EQ(RootIds(), (std::vector<int>{equal, 1, between, 8, last}));

    // Below a transmitter without children, each kind in turn.
    const int module1 = Insert(8, Create("EXT.TEST.01", -1, 200, 1));
    const int partition1 = Insert(8, Create("PAR.TEST.01", -1, 200, 1));
    const int bus1 = Insert(8, Create("BUS.TEST.01", -1, 200, 0));
    const int partition2 = Insert(8, Create("PAR.TEST.01", -1, 200, 2));
    const int bus2 = Insert(8, Create("BUS.TEST.01", -1, 200, 0));
    const int module2 = Insert(8, Create("EXT.TEST.01", -1, 200, 2));
    EXPECT_EQ(ChildIds(ItemOf(8)),
              (std::vector<int>{bus1, bus2, partition1, partition2, module1, module2}));
    // A partition with no partition before it but a bus goes after the bus.
    const int partition3 = Insert(1, Create("PAR.TEST.01", -1, 100, 3));
    EXPECT_EQ(ChildIds(ItemOf(1)), (std::vector<int>{6, 2, 7, partition3, 5}));
    // A panel goes last under its partition.
    const int panel = Insert(2, Create("PKP.TEST.01", -1, 100, 9, 0));
    EXPECT_EQ(ChildIds(ItemOf(2)), (std::vector<int>{3, 4, panel}));
    // A child kind without a parent has no place.
    EXPECT_EQ(Tree()->InsertDeviceItem(nullptr, Create("PKP.TEST.01", -1, 100, 10)), nullptr);

    // The children of a transmitter inserted again come in the order the tree is built in.
    QTreeWidgetItem* transmitter = ItemOf(8);
    qDeleteAll(transmitter->takeChildren());
    Tree()->AddTransmitterChildren(transmitter, Frame().GetDeviceHelper().FindObject(8));
    EXPECT_EQ(ChildIds(transmitter),
              (std::vector<int>{bus1, bus2, partition1, partition2, module1, module2}));
}

TEST_F(DeviceTreeTest, UpdatingAnItemShowsTheObjectsNameAndKeepsTheMasterImage) {
    CDeviceHelper& helper = Frame().GetDeviceHelper();
    helper.FindObject(8)->SetName("Гараж");
    helper.FindObject(7)->SetName("");
    EXPECT_TRUE(Tree()->UpdateDeviceItem(8));
    EXPECT_TRUE(Tree()->UpdateDeviceItem(7));
    EXPECT_EQ(ItemOf(8)->text(0), "Гараж [200]");
    EXPECT_EQ(ItemOf(7)->text(0), "Раздел[1] - Тестовый раздел");
    EXPECT_TRUE(Tree()->UpdateDeviceItem(3));
    EXPECT_EQ(CDeviceTree::GetItemImage(ItemOf(3)), deviceimages::kMasterPanelImage);
    EXPECT_FALSE(Tree()->UpdateDeviceItem(99));
    // An item whose object is gone is not updated.
    helper.RemoveObject(helper.FindObject(5));
    EXPECT_FALSE(Tree()->UpdateDeviceItem(5));
}

TEST_F(DeviceTreeTest, ClicksSelectOneAddARangeOrToggle) {
    // Shown in the order 1, 6, 2, 3, 4, 7, 5, 8.
    Click(ItemOf(2));
    EXPECT_EQ(SelectedIds(), std::vector<int>{2});
    EXPECT_EQ(CurrentId(), 2);
    Click(ItemOf(5), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 3, 4, 7, 5}));
    EXPECT_EQ(CurrentId(), 5);
    Click(ItemOf(3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4, 7, 5}));
    Click(ItemOf(8), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4, 7, 5, 8}));
    // A range runs upwards as well, from the last item clicked.
    Click(ItemOf(6), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{6, 2, 3, 4, 7, 5, 8}));
    // A plain click selects one item again.
    Click(ItemOf(7));
    EXPECT_EQ(SelectedIds(), std::vector<int>{7});
    EXPECT_EQ(CurrentId(), 7);
}

TEST_F(DeviceTreeTest, RightClicksKeepTheCaretAndFollowTheSelectionRules) {
    struct Recorder : CDeviceTreeCommands {
        void OnContextMenu(QTreeWidgetItem* item, const QPoint&) override {
            menus.push_back(CDeviceTree::GetItemObjectId(item));
        }
        CDeviceObject* AddTransmitter() override { return nullptr; }
        std::vector<int> menus;
    } commands;
    Tree()->SetCommands(&commands);
    Click(ItemOf(3));
    Click(ItemOf(4), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(SelectedIds(), (std::vector<int>{3, 4}));

    // On a selected item: the whole selection stays, for the menu to act on.
    Click(ItemOf(3), Qt::RightButton);
    ContextMenuAt(LabelPoint(ItemOf(3)));
    EXPECT_EQ(SelectedIds(), (std::vector<int>{3, 4}));
    EXPECT_EQ(CurrentId(), 4);
    // On an item that is not selected: it alone.
    Click(ItemOf(7), Qt::RightButton);
    ContextMenuAt(LabelPoint(ItemOf(7)));
    EXPECT_EQ(SelectedIds(), std::vector<int>{7});
    EXPECT_EQ(CurrentId(), 4) << "a right click does not move the caret";
    // Beside the rows: nothing stays selected, and the menu is that of empty space.
    const QPoint below(20, Tree()->viewport()->height() - 3);
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, below);
    ContextMenuAt(below);
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(commands.menus, (std::vector<int>{3, 7, -1}));
    Tree()->SetCommands(nullptr);
}

TEST_F(DeviceTreeTest, AClickBesideALabelClearsAndAClickOnTheButtonChangesNothing) {
    Click(ItemOf(2));
    Click(ItemOf(7), Qt::LeftButton, Qt::ControlModifier);
    // Wide enough for space right of every label (until the next selection lays out again).
    Frame().GetOuterSplitter()->setSizes({500, 400});
    // The expand button of partition 2 lies left of its item.
    const QRect rect = Tree()->visualItemRect(ItemOf(2));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                      {rect.left() - Tree()->indentation() / 2, rect.center().y()});
    EXPECT_FALSE(ItemOf(2)->isExpanded());
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 7}));
    EXPECT_EQ(CurrentId(), 7);

    const QRect row = Tree()->visualItemRect(ItemOf(1));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                      {Tree()->viewport()->width() - 4, row.center().y()});
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 7) << "a click beside a label does not move the caret";
}

TEST_F(DeviceTreeTest, SpaceTogglesTheCaretAndShiftWithArrowsSelectsARange) {
    Click(ItemOf(1));
    uitest::Press(Tree(), Qt::Key_Space);
    EXPECT_TRUE(SelectedIds().empty());
    uitest::Press(Tree(), Qt::Key_Space);
    EXPECT_EQ(SelectedIds(), std::vector<int>{1});

    // Shift held while Down is pressed twice: the range from where the caret was.
    SendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    for (int n = 0; n < 2; ++n) {
        SendKey(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        SendKey(QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
    }
    SendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 6, 2}));

    // A new range from a new anchor starts from nothing selected.
    SendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    SendKey(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(CurrentId(), 8);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 3, 4, 7, 5, 8}));
}

TEST_F(DeviceTreeTest, OnlySelectedItemsAreHighlightedNotTheCaret) {
    Click(ItemOf(2));
    Click(ItemOf(8), Qt::LeftButton, Qt::ControlModifier);
    Click(ItemOf(8), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(SelectedIds(), std::vector<int>{2});
    ASSERT_EQ(CurrentId(), 8);
    // The colour above an item's text, clear of the frame that marks the caret.
    auto colourAt = [this](int id) {
        const QImage image = Tree()->viewport()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QRect rect = Tree()->visualItemRect(ItemOf(id));
        const QPoint point(rect.left() + Tree()->iconSize().width() + 20, rect.top() + 4);
        return image.pixelColor(QPoint(qRound(point.x() * scale), qRound(point.y() * scale)));
    };
    const QColor highlight = Tree()->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = Tree()->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(colourAt(2), highlight);
    EXPECT_EQ(colourAt(6), base);
    // The caret shows no highlight: only the light frame of the focus, and nothing without it.
    EXPECT_NE(colourAt(8), highlight);
    EXPECT_GT(colourAt(8).lightness(), 200);
    Frame().GetInformationFrame()->setFocus();
    EXPECT_EQ(colourAt(8), base);
    EXPECT_EQ(colourAt(2), highlight) << "the selection shows without the focus too";
}

TEST_F(DeviceTreeTest, DeletingAnItemWithItsSubtreeForgetsTheirSelection) {
    Click(ItemOf(3));
    Click(ItemOf(7), Qt::LeftButton, Qt::ControlModifier);
    Tree()->DeleteDeviceItem(ItemOf(2));
    EXPECT_EQ(Tree()->FindItem(nullptr, 3), nullptr);
    EXPECT_EQ(SelectedIds(), std::vector<int>{7});
    EXPECT_EQ(CurrentId(), 7) << "the caret was elsewhere";
    // Deleting the caret's own transmitter leaves nothing shown.
    Tree()->DeleteDeviceItem(ItemOf(1));
    EXPECT_EQ(Tree()->currentItem(), nullptr);
    EXPECT_EQ(RootIds(), std::vector<int>{8});
    EXPECT_FALSE(Tree()->UpdateDeviceItem(7)) << "no item is left for it";
}

}  // namespace
