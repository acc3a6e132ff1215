// The device tree: where new items go, how objects' changes show, and the multi-selection as a
// user drives it with the mouse and the keys.
#include <QAccessible>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QSplitter>
#include <QStyleFactory>
#include <functional>
#include <map>
#include <memory>

#include "FrameTest.h"
#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceIcons.h"
#include "ui/InformationFrame.h"
#include "ui/SelectionDelegate.h"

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

// The menus the tree asks for: the item (object ID, -1 for none) and where it opens.
struct MenuRecorder : CDeviceTreeCommands {
    void OnContextMenu(QTreeWidgetItem* item, const QPoint& position) override {
        menus.push_back(CDeviceTree::GetItemObjectId(item));
        positions.push_back(position);
    }
    CDeviceObject* AddTransmitter() override { return nullptr; }
    std::vector<int> menus;
    std::vector<QPoint> positions;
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

// Counts how often the tree measures a row.
class MeasuringDelegate : public CSelectionDelegate {
public:
    using CSelectionDelegate::CSelectionDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++measured;
        return CSelectionDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

// A new image (a new server state) leaves the column's width: showing it measures no other row,
// so that refreshing many items costs each one row. A longer text and the rows an expansion shows
// or a collapse hides still size the column to its widest text.
TEST_F(DeviceTreeTest, ANewImageMeasuresNoRowAndTheColumnStillFitsTheWidestText) {
    CDeviceHelper& helper = Frame().GetDeviceHelper();
    std::vector<CDeviceObject*> transmitters = {helper.FindObject(1), helper.FindObject(8)};
    for (int n = 0; n < 200; ++n) {
        CDeviceObject* object = Create("SPI.TEST.01", 1000 + n, -1, 0);
        Insert(0, object);
        transmitters.push_back(object);
    }
    auto* delegate = new MeasuringDelegate(Tree());
    Tree()->setItemDelegate(delegate);
    QApplication::processEvents();
    delegate->measured = 0;
    for (CDeviceObject* object : transmitters) {
        object->ExchangeServerState(2);
        ASSERT_TRUE(Tree()->UpdateDeviceItem(object->GetObjectId()));
        QApplication::processEvents();
    }
    EXPECT_EQ(CDeviceTree::GetItemImage(ItemOf(8)), 2);
    EXPECT_LT(delegate->measured, static_cast<int>(transmitters.size()));

    const int width = Tree()->columnWidth(0);
    helper.FindObject(7)->SetName(std::string(80, 'W'));
    Tree()->UpdateDeviceItem(7);
    QApplication::processEvents();
    const int widened = Tree()->columnWidth(0);
    EXPECT_GT(widened, width + 200);
    ItemOf(1)->setExpanded(false);  // the long partition is hidden
    QApplication::processEvents();
    EXPECT_LT(Tree()->columnWidth(0), widened);
    ItemOf(1)->setExpanded(true);
    QApplication::processEvents();
    EXPECT_EQ(Tree()->columnWidth(0), widened);
    Tree()->DeleteDeviceItem(ItemOf(7));
    QApplication::processEvents();
    EXPECT_LT(Tree()->columnWidth(0), widened);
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
    MenuRecorder commands;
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

TEST_F(DeviceTreeTest, AMenuKeyActsAsARightClickOnTheCaret) {
    MenuRecorder commands;
    Tree()->SetCommands(&commands);
    // The Menu key, Shift+F10, and the keyboard's menu event as a desktop platform sends it.
    const std::function<void()> opens[] = {
        [this] { uitest::Press(Tree(), Qt::Key_Menu); },
        [this] { uitest::Press(Tree(), Qt::Key_F10, Qt::ShiftModifier); },
        [this] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    Tree()->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(Tree(), &event);
        },
    };
    for (size_t n = 0; n < std::size(opens); ++n) {
        SCOPED_TRACE(n);
        commands.menus.clear();
        commands.positions.clear();
        // Panels 3 and 4 selected, the caret moved on to partition 7, which is not.
        Click(ItemOf(3));
        Click(ItemOf(4), Qt::LeftButton, Qt::ControlModifier);
        uitest::Press(Tree(), Qt::Key_Down);
        ASSERT_EQ(CurrentId(), 7);
        ASSERT_EQ(SelectedIds(), (std::vector<int>{3, 4}));

        opens[n]();
        EXPECT_EQ(commands.menus, std::vector<int>{7});
        EXPECT_EQ(SelectedIds(), std::vector<int>{7}) << "the caret alone, as a right click";
        EXPECT_EQ(CurrentId(), 7);
        // The menu opens at the caret's row, not wherever the mouse is.
        ASSERT_EQ(commands.positions.size(), 1u);
        const QPoint local = Tree()->viewport()->mapFromGlobal(commands.positions[0]);
        EXPECT_TRUE(Tree()->visualItemRect(ItemOf(7)).contains(local))
            << local.x() << " " << local.y();
        // On a selected caret the whole selection stays.
        Click(ItemOf(5), Qt::LeftButton, Qt::ControlModifier);
        opens[n]();
        EXPECT_EQ(commands.menus, (std::vector<int>{7, 5}));
        EXPECT_EQ(SelectedIds(), (std::vector<int>{7, 5}));
    }
    Tree()->SetCommands(nullptr);
}

TEST_F(DeviceTreeTest, ARightClickBesideALabelIsAClickOnThatRow) {
    MenuRecorder commands;
    Tree()->SetCommands(&commands);
    Click(ItemOf(2));
    Click(ItemOf(4), Qt::LeftButton, Qt::ControlModifier);
    // Wide enough for space right of every label.
    Frame().GetOuterSplitter()->setSizes({500, 400});
    QApplication::processEvents();
    for (int id : {7, 8}) {
        const QRect row = Tree()->visualItemRect(ItemOf(id));
        const QPoint beside(Tree()->viewport()->width() - 4, row.center().y());
        ASSERT_GT(beside.x(), Tree()->columnViewportPosition(0) + Tree()->columnWidth(0))
            << "beyond the column, where the tree's own view finds no item";
        QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, beside);
        ContextMenuAt(beside);
        // The row's menu; beyond a label the press has deselected everything.
        EXPECT_EQ(commands.menus.back(), id);
        EXPECT_TRUE(SelectedIds().empty());
    }
    EXPECT_EQ(CurrentId(), 4);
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
    // Under the lines and buttons left of a selected item the row is not highlighted.
    const QImage shown = Tree()->viewport()->grab().toImage();
    const QRect selected = Tree()->visualItemRect(ItemOf(2));
    const qreal ratio = shown.devicePixelRatio();
    EXPECT_EQ(shown.pixelColor(qRound((selected.left() - Tree()->indentation() + 2) * ratio),
                               qRound((selected.top() + 3) * ratio)),
              base);
    // The caret shows no highlight: only the light frame of the focus, and nothing without it.
    EXPECT_NE(colourAt(8), highlight);
    EXPECT_GT(colourAt(8).lightness(), 200);
    Frame().GetInformationFrame()->setFocus();
    EXPECT_EQ(colourAt(8), base);
    EXPECT_EQ(colourAt(2), highlight) << "the selection shows without the focus too";
}

TEST_F(DeviceTreeTest, TheTreeDrawsItsLinesAndButtonsWhateverTheStyle) {
    // Partition 2 (open, with panels 3 and 4) lies between the bus 6 and partition 7 under
    // transmitter 1; transmitter 8 follows at the root.
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_NE(style, nullptr);
        Tree()->setStyle(style.get());
        QApplication::processEvents();
        QImage image = Tree()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = image.devicePixelRatio();
        const QColor base = Tree()->palette().color(QPalette::Base);
        auto inked = [&](int x, int y) {
            return image.pixelColor(qRound(x * scale), qRound(y * scale)) != base;
        };
        // The share of inked pixels on a line of the viewport; a dotted line inks every other.
        auto vertical = [&](int x, int top, int bottom) {
            int ink = 0;
            for (int y = top; y <= bottom; ++y) {
                ink += inked(x, y) ? 1 : 0;
            }
            return 2.0 * ink / (bottom - top + 1);
        };
        auto horizontal = [&](int y, int left, int right) {
            int ink = 0;
            for (int x = left; x <= right; ++x) {
                ink += inked(x, y) ? 1 : 0;
            }
            return 2.0 * ink / (right - left + 1);
        };
        const int indent = Tree()->indentation();
        auto column = [&](int id) { return Tree()->visualItemRect(ItemOf(id)).left() - indent; };
        auto rowOf = [&](int id) { return Tree()->visualItemRect(ItemOf(id)); };
        // Lines at root: transmitter 1 down to transmitter 8, past all of 1's children.
        const int rootX = column(1) + indent / 2;
        EXPECT_GE(vertical(rootX, rowOf(6).top(), rowOf(5).bottom()), 0.9);
        // The partitions' level: from partition 2 on to partition 7, past 2's panels.
        const int partitionX = column(2) + indent / 2;
        EXPECT_GE(vertical(partitionX, rowOf(3).top(), rowOf(4).bottom()), 0.9);
        // Each panel joins the line to its left, in the middle of its row (of an even height the
        // middle is one of two pixel rows).
        const QRect panel = rowOf(4);
        const int join = column(4) + indent / 2 + 1;
        EXPECT_GE(std::max(horizontal(panel.center().y(), join, panel.left() - 1),
                           horizontal(panel.center().y() + 1, join, panel.left() - 1)),
                  0.8);
        // Below the last child of the module's level nothing is drawn.
        const int moduleX = column(5) + indent / 2;
        EXPECT_EQ(vertical(moduleX, rowOf(5).center().y() + 6, rowOf(5).bottom()), 0.0);
        // Buttons: "-" on the open partition 2; closed, "+".
        for (bool open : {true, false}) {
            ItemOf(2)->setExpanded(open);
            QApplication::processEvents();
            image = Tree()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int x = column(2) + indent / 2;
            int y = rowOf(2).center().y();
            if (!inked(x - 2, y)) {
                ++y;
            }
            EXPECT_TRUE(inked(x - 2, y) && inked(x + 2, y)) << open;
            EXPECT_EQ(inked(x, y - 2) && inked(x, y + 2), !open);
            EXPECT_FALSE(inked(x - 3, y - 2)) << "the box is filled " << open;
        }
        ItemOf(2)->setExpanded(true);
        Tree()->setStyle(nullptr);
    }
}

TEST_F(DeviceTreeTest, AssistiveTechnologyReadsTheSelectionAndTheMaster) {
    Click(ItemOf(3));
    Click(ItemOf(7), Qt::LeftButton, Qt::ControlModifier);
    Click(ItemOf(7), Qt::LeftButton, Qt::ControlModifier);
    Click(ItemOf(5), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(SelectedIds(), (std::vector<int>{3, 5}));
    ASSERT_EQ(CurrentId(), 5);

    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(Tree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->text(QAccessible::Name), "Устройства");
    // Each item as a screen reader finds it: its name, whether it is selected, its description.
    struct Shown {
        bool selected;
        QString description;
    };
    std::map<QString, Shown> items;
    for (int n = 0; n < tree->childCount(); ++n) {
        QAccessibleInterface* item = tree->child(n);
        if (item != nullptr && item->role() == QAccessible::TreeItem) {
            items[item->text(QAccessible::Name)] = {item->state().selected != 0,
                                                    item->text(QAccessible::Description)};
        }
    }
    for (int id : {1, 6, 2, 3, 4, 7, 5, 8}) {
        const QString name = ItemOf(id)->text(0);
        ASSERT_EQ(items.count(name), 1u) << id;
        EXPECT_EQ(items[name].selected, id == 3 || id == 5) << id;
        EXPECT_EQ(items[name].description, id == 3 ? "Мастер" : "") << id;
    }
    // The tree offers its selection as a table: how many rows are selected, and which, row by
    // row as they are shown.
    QAccessibleTableInterface* table = tree->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedRowCount(), 2);
    QStringList selected;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowSelected(row)) {
            selected.append(table->cellAt(row, 0)->text(QAccessible::Name));
        }
    }
    EXPECT_EQ(selected, (QStringList{ItemOf(3)->text(0), ItemOf(5)->text(0)}));
    // Clearing the selection clears what is read.
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {},
                      {20, Tree()->viewport()->height() - 3});
    EXPECT_EQ(table->selectedRowCount(), 0);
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
