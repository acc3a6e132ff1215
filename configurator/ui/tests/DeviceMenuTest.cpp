// The device tree's context menu on the real main window: the items offered for each kind and
// selection, and the commands that add, delete and make master.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "MenuTest.h"
#include "base/CodeTables.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceIcons.h"
#include "ui/DeviceMenu.h"
#include "ui/PaneContainer.h"

namespace {

using uitest::MenuTest;
using uitest::StoredDevice;

// Transmitter 100 (1) with partition 0 (2) holding the master panel 3 and the panels 4 and 9,
// a module at 5 (5) and a bus (6).
const std::vector<StoredDevice> kThreePanels = {
    {1, "SPI.TEST.01", 100, -1},          {2, "PAR.TEST.01", -1, 100, 0, 0},
    {3, "PKP.TEST.01", -1, 100, 3, 0, 1}, {4, "PKP.TEST.01", -1, 100, 4, 0},
    {9, "PKP.TEST.01", -1, 100, 9, 0},    {5, "EXT.TEST.01", -1, 100, 5},
    {6, "BUS.TEST.01", -1, 100},
};

// The menu expected on transmitter 1 of kSampleTree, written as command IDs separated by spaces. A
// "-" marks a separator, brackets enclose a group, and "~" after an ID marks an item shown greyed.
// Here the pending-command group 2000 and 2001 is greyed because nothing is queued yet.
const char* const kTransmitterMenu =
    "2 13 18 - 8 9 - 15 - 16 - 4000 4001 4002 - 6000 6001 - 7000 - 5000 - 11 - 12 - 7 "
    "[2000~ 2001~] [3000 3001] - 3";

// Each case names an object of kSampleTree and the string MenuOf must return for it. The two
// panels differ only by the leading 10, which the make-master test shows is offered to non-master
// panels alone.
TEST_F(MenuTest, EachKindHasItsMenu) {
    StartWith(uitest::kSampleTree);
    const struct {
        int objectId;  // -1: empty space
        const char* menu;
    } cases[] = {
        {-1, "1"},
        {1, kTransmitterMenu},
        {2, "4 - 121 7 [3000 3001] - 5"},
        {3, "7 [3000 3001] - 11 - 6"},     // the master panel
        {4, "10 7 [3000 3001] - 11 - 6"},  // a panel of a partition with master panels
        {5, "7 - 14"},
        {6, "- 19"},
    };
    for (const auto& c : cases) {
        // A negative ID stands for a click on empty space, so the menu is asked for with no item.
        QTreeWidgetItem* item = c.objectId < 0 ? nullptr : ItemOf(c.objectId);
        EXPECT_EQ(MenuOf(item), c.menu) << c.objectId;
    }
    // The texts a user sees.
    EXPECT_EQ(CDeviceMenu::GetCommandText(8), "Записать базу");
    EXPECT_EQ(CDeviceMenu::GetCommandText(6001), "Очистить журнал событий");
}

TEST_F(MenuTest, PendingItemsAreGreyedUntilACommandIsQueued) {
    StartWith(uitest::kSampleTree);
    EXPECT_TRUE(MenuOf(ItemOf(1)).contains("[2000~ 2001~]"));
    // Queuing one command for panel 3 is enough to enable the pending group in the menu of its
    // transmitter 1.
    ASSERT_TRUE(Helper().AddPendingCommand(Object(3), 1));
    EXPECT_TRUE(MenuOf(ItemOf(1)).contains("[2000 2001]"));

    // Running the pending commands is handed to the job runner as one call of kind "pending" for
    // the transmitter. The call is recorded in jobs_ rather than executed.
    Choose(ItemOf(1), CDeviceMenu::kCmdRunPending);
    ASSERT_EQ(jobs_.calls.size(), 1u);
    EXPECT_EQ(jobs_.calls[0].kind, "pending");
    EXPECT_EQ(jobs_.calls[0].objectId, 1);
    // Clearing empties the transmitter's own list, after which the group is greyed again.
    Choose(ItemOf(1), CDeviceMenu::kCmdClearPending);
    EXPECT_TRUE(Object(1)->GetPendingCommands().empty());
    EXPECT_TRUE(MenuOf(ItemOf(1)).contains("[2000~ 2001~]"));
}

TEST_F(MenuTest, SeveralSelectedPanelsAreDeletedTogetherButNotTheMaster) {
    StartWith(kThreePanels);
    Click(ItemOf(3));
    Click(ItemOf(4), Qt::LeftButton, Qt::ControlModifier);
    Click(ItemOf(9), Qt::LeftButton, Qt::ControlModifier);
    // Ctrl-clicking partition 2 adds it to the selection, and the second Ctrl-click further down
    // removes it again. This leaves panels 3, 4 and 9 selected in shown order.
    Click(ItemOf(2), Qt::LeftButton, Qt::ControlModifier);
    // With a partition among the selected items a panel offers no delete item.
    EXPECT_EQ(MenuOf(ItemOf(4)), "10 7 [3000 3001] - 11 -");
    Click(ItemOf(2), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(SelectedIds(), (std::vector<int>{3, 4, 9}));
    EXPECT_EQ(MenuOf(ItemOf(4)), "10 7 [3000 3001] - 11 - 6");

    AnswerYes(true);
    // The master panel 3 is among the selected items, yet only one confirmation with the plural
    // text is asked. Panels 4 and 9 go and the master stays as the partition's only child.
    Choose(ItemOf(4), CDeviceMenu::kCmdDeletePanels);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Удаление");
    EXPECT_EQ(Boxes()[0].text, "Устройства будут удалены. Продолжить?");
    EXPECT_EQ(ChildIds(ItemOf(2)), std::vector<int>{3});
    EXPECT_EQ(Object(4), nullptr);
    EXPECT_EQ(Object(9), nullptr);
    // The detail pane no longer has a client once the objects it could show are deleted.
    EXPECT_EQ(Frame().GetPaneContainer()->GetClient(), nullptr);
    // Restart reloads the tree from the store, so the deletion must have been saved and not only
    // shown.
    Restart();
    EXPECT_EQ(ChildIds(ItemOf(2)), std::vector<int>{3});
}

TEST_F(MenuTest, TheKeyboardsMenuDeletesTheCaretPanelNotTheSelectedOnes) {
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers{}},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
        SCOPED_TRACE(key);
        StartWith(kThreePanels);
        // The boxes recorded by the previous pass are cleared so that each pass counts only its
        // own confirmation.
        ClearBoxes();
        // Panels 3 and 4 selected, the caret moved on to panel 9, which is not.
        Click(ItemOf(3));
        Click(ItemOf(4), Qt::LeftButton, Qt::ControlModifier);
        uitest::Press(Tree(), Qt::Key_Down);
        ASSERT_EQ(CurrentId(), 9);
        AnswerYes(true);
        // The menu opened by the key acts on the caret panel 9 alone, as the singular confirmation
        // text shows. Panels 3 and 4 survive although they were the selection.
        EXPECT_TRUE(PressForMenu(key, modifiers, [](QMenu* menu) {
            uitest::ChooseWithKeys(menu, CDeviceMenu::kCmdDeletePanels);
        }));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "Устройство будет удалено. Продолжить?");
        EXPECT_EQ(Object(9), nullptr);
        EXPECT_NE(Object(4), nullptr);
        EXPECT_EQ(ChildIds(ItemOf(2)), (std::vector<int>{3, 4}));
    }
}

TEST_F(MenuTest, OnePanelIsDeletedAfterAYesAndTheMasterNever) {
    StartWith(kThreePanels);
    // Asking to delete the master alone shows the refusal box straight away, without a
    // confirmation, and the panel remains.
    Choose(ItemOf(3), CDeviceMenu::kCmdDeletePanels);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Невозможно удалить мастер устройство");
    EXPECT_EQ(Boxes()[0].caption, "Удаление");
    EXPECT_NE(Object(3), nullptr);

    ClearBoxes();
    // Answering no still shows the confirmation box but deletes nothing.
    AnswerYes(false);
    Choose(ItemOf(4), CDeviceMenu::kCmdDeletePanels);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Устройство будет удалено. Продолжить?");
    EXPECT_NE(Object(4), nullptr);
    AnswerYes(true);
    Choose(ItemOf(4), CDeviceMenu::kCmdDeletePanels);
    EXPECT_EQ(Object(4), nullptr);
    // The remaining children keep their order.
    EXPECT_EQ(ChildIds(ItemOf(2)), (std::vector<int>{3, 9}));
}

TEST_F(MenuTest, DeletingATransmitterTakesItsWholeFamilyFromStoreAndTree) {
    StartWith(uitest::kSampleTree);
    // Selecting panel 3 puts a client in the detail pane. Because the panel belongs to transmitter
    // 1, deleting the transmitter must also clear the pane.
    Click(ItemOf(3));
    ASSERT_NE(Frame().GetPaneContainer()->GetClient(), nullptr);
    AnswerYes(true);
    Choose(ItemOf(1), CDeviceMenu::kCmdDeleteTransmitter);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Устройство будет удалено. Продолжить?");
    // Only transmitter 8 remains at the root. The loop below checks that objects 1 to 7, the
    // transmitter and all its descendants in kSampleTree, are gone from the helper.
    EXPECT_EQ(RootIds(), std::vector<int>{8});
    EXPECT_EQ(Frame().GetPaneContainer()->GetClient(), nullptr);
    for (int id : {1, 2, 3, 4, 5, 6, 7}) {
        EXPECT_EQ(Object(id), nullptr) << id;
    }
    // The store file is read back: no element with ID 1 and no bus type remain, while transmitter
    // 8 is still written.
    const std::string store = ReadData("devices.xml");
    EXPECT_EQ(store.find("ID=\"1\""), std::string::npos);
    EXPECT_EQ(store.find("BUS.TEST.01"), std::string::npos);
    EXPECT_NE(store.find("ID=\"8\""), std::string::npos);
}

TEST_F(MenuTest, DeletingTheBusAsksItsOwnQuestion) {
    StartWith(uitest::kSampleTree);
    AnswerYes(true);
    Choose(ItemOf(6), CDeviceMenu::kCmdDeleteBus);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Группа управления будет удалена. Продолжить?");
    // Only the bus leaves transmitter 1; its other children keep the order 2, 7, 5.
    EXPECT_EQ(ChildIds(ItemOf(1)), (std::vector<int>{2, 7, 5}));
}

TEST_F(MenuTest, MakeMasterSwapsTheMasterOfThePartition) {
    StartWith(uitest::kSampleTree);
    // Both items change image at once, without a reload.
    Choose(ItemOf(4), CDeviceMenu::kCmdMakeMaster);
    EXPECT_EQ(CDeviceTree::GetItemImage(ItemOf(4)), deviceimages::kMasterPanelImage);
    EXPECT_EQ(CDeviceTree::GetItemImage(ItemOf(3)),
              deviceimages::ImageIndex(kDeviceKindPkp, 0, false));
    // What a screen reader says of the two panels swaps with their images.
    EXPECT_EQ(ItemOf(4)->data(0, Qt::AccessibleDescriptionRole).toString(), "Мастер");
    EXPECT_EQ(ItemOf(3)->data(0, Qt::AccessibleDescriptionRole).toString(), "");
    Restart();
    // Comparing the masked flag with 1 relies on kMasterFlag being the value 1. After Restart the
    // flags come from the store, so the swap was saved.
    EXPECT_EQ(Object(4)->GetDeviceFlags() & CDeviceObject::kMasterFlag, 1);
    EXPECT_EQ(Object(3)->GetDeviceFlags() & CDeviceObject::kMasterFlag, 0);
    EXPECT_EQ(Helper().FindMasterPanel(100, 0), Object(4));
    // The old master now offers the item, the new one does not.
    EXPECT_TRUE(MenuOf(ItemOf(3)).startsWith("10 "));
    EXPECT_FALSE(MenuOf(ItemOf(4)).startsWith("10 "));
}

// ---- Adding ----

TEST_F(MenuTest, ATransmitterIsAddedWithItsPartitionAndMasterPanel) {
    StartWith(uitest::kSampleTree);
    // The callback runs when the create dialog opens. It replaces the number in field id1001 with
    // 150 and accepts with Return; Choose then opens the menu on empty space.
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Новое устройство");
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "150");
        uitest::Press(number, Qt::Key_Return);
    });
    Choose(nullptr, CDeviceMenu::kCmdAddTransmitter);
    ASSERT_EQ(RootIds().size(), 3u);
    // The new transmitter takes index 1, between the existing transmitters with DeviceIDs 100 and
    // 200, because roots are ordered by DeviceID.
    QTreeWidgetItem* added = Tree()->topLevelItem(1);
    CDeviceObject* transmitter = Tree()->GetItemObject(added);
    ASSERT_NE(transmitter, nullptr);
    EXPECT_EQ(transmitter->GetDeviceID(), 150);
    EXPECT_EQ(CurrentId(), transmitter->GetObjectId());
    EXPECT_EQ(SelectedIds(), std::vector<int>{transmitter->GetObjectId()});
    ASSERT_EQ(added->childCount(), 1);
    CDeviceObject* partition = Tree()->GetItemObject(added->child(0));
    ASSERT_EQ(added->child(0)->childCount(), 1);
    CDeviceObject* panel = Tree()->GetItemObject(added->child(0)->child(0));
    ASSERT_NE(partition, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(partition->GetTypeId(), "PAR.TEST.01");
    EXPECT_EQ(partition->GetPID(), 150);
    EXPECT_EQ(partition->GetAddress(), 0);
    EXPECT_EQ(panel->GetTypeId(), "PKP.TEST.01");
    EXPECT_EQ(panel->GetPID(), 150);
    EXPECT_EQ(panel->GetPartition(), 0);
    // The panel created with the partition is the partition's master.
    EXPECT_EQ(panel->GetDeviceFlags() & CDeviceObject::kMasterFlag, 1);
    // The panel had its query after creation: it chose its loop numbers.
    std::string loops;
    ASSERT_TRUE(panel->GetParameterValue(258, loops));
    EXPECT_FALSE(loops.empty());
    EXPECT_TRUE(added->isExpanded());

    // The same serial number again is refused.
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "150");
        uitest::Press(number, Qt::Key_Return);
    });
    Choose(nullptr, CDeviceMenu::kCmdAddTransmitter);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "СПИ с таким номером уже существует");
    EXPECT_EQ(Boxes()[0].caption, "");
    EXPECT_EQ(RootIds().size(), 3u);
    Restart();
    EXPECT_EQ(RootIds().size(), 3u);
}

TEST_F(MenuTest, TheFrameCommandAddsATransmitterWithoutSelectingIt) {
    StartWith(uitest::kSampleTree);
    Click(ItemOf(7));
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "300");
        uitest::Press(number, Qt::Key_Return);
    });
    // Added through the frame's action rather than the tree's menu. DeviceID 300 sorts last, at
    // index 2, and the caret and the selection stay on partition 7.
    Frame().GetAction(CMainFrame::kCmdAddDevice)->trigger();
    ASSERT_EQ(RootIds().size(), 3u);
    EXPECT_EQ(Tree()->GetItemObject(Tree()->topLevelItem(2))->GetDeviceID(), 300);
    EXPECT_EQ(CurrentId(), 7);
    EXPECT_EQ(SelectedIds(), std::vector<int>{7});
}

TEST_F(MenuTest, APartitionGetsTheNextNumbersAndItsPanel) {
    StartWith(uitest::kSampleTree);
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        // The dialog proposes partition number 2 and panel address 6, and Return accepts them
        // unchanged.
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1001")->text(), "2");
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1002")->text(), "6");
        EXPECT_EQ(uitest::Find<QComboBox>(&dialog, "id1000")->currentText(), "Тестовый раздел");
        uitest::Press(uitest::Find<QLineEdit>(&dialog, "id1001"), Qt::Key_Return);
    });
    Choose(ItemOf(1), CDeviceMenu::kCmdAddPartition);
    EXPECT_TRUE(Boxes().empty());
    // The new partition is found at address 2 under transmitter 100. Its panel is found by address
    // 6 and the panel kind, and it is that partition's master.
    CDeviceObject* partition = Helper().FindAddressOwner(100, 2);
    ASSERT_NE(partition, nullptr);
    CDeviceObject* panel = Helper().FindChild(100, 6, kDeviceKindPkp);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPartition(), 2);
    EXPECT_EQ(Helper().FindMasterPanel(100, 2), panel);
    EXPECT_EQ(ChildIds(ItemOf(partition->GetObjectId())), std::vector<int>{panel->GetObjectId()});
    EXPECT_EQ(CurrentId(), panel->GetObjectId());

    // Numbers in use are refused after the dialog.
    const struct {
        const char* number;
        const char* address;
        const char* message;
    } refused[] = {
        {"1", "7", "Раздел с таким номером уже существует"},
        {"3", "4", "ПКП с таким адресом уже существует"},
    };
    for (const auto& r : refused) {
        ClearBoxes();
        uitest::WhenDialogOpens<CCreateDeviceDlg>([&r](CCreateDeviceDlg& dialog) {
            auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
            auto* address = uitest::Find<QLineEdit>(&dialog, "id1002");
            number->selectAll();
            uitest::TypeText(number, r.number);
            address->selectAll();
            uitest::TypeText(address, r.address);
            uitest::Press(number, Qt::Key_Return);
        });
        // The object count is taken before each attempt, so any object left behind by a refused
        // attempt would make the counts differ.
        const size_t count = Helper().GetObjects().size();
        Choose(ItemOf(1), CDeviceMenu::kCmdAddPartition);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, r.message);
        EXPECT_EQ(Helper().GetObjects().size(), count);
    }
}

// A transmitter whose interface uses `used` addresses from 100 on, all panels of partition 0.
std::vector<StoredDevice> TreeWithPanels(int used, int firstAddress) {
    // Panels get IDs 10 + n and addresses firstAddress + n, and only the first carries the master
    // flag. For example, 16 panels from 10 take addresses 10 to 25, and the tree holds 18 objects.
    std::vector<StoredDevice> devices = {{1, "SPI.TEST.01", 100, -1},
                                         {2, "PAR.TEST.01", -1, 100, 0, 0}};
    for (int n = 0; n < used; ++n) {
        devices.push_back({10 + n, "PKP.TEST.01", -1, 100, firstAddress + n, 0, n == 0 ? 1 : 0});
    }
    return devices;
}

TEST_F(MenuTest, AFullInterfaceRefusesPartitionsAndPanelsBeforeTheDialog) {
    StartWith(TreeWithPanels(16, 10));
    // The returned flag becomes true if any dialog opens, and such a dialog is rejected.
    const std::shared_ptr<bool> opened = uitest::RejectAnyDialog();
    for (int objectId : {1, 2}) {
        ClearBoxes();
        const int command =
            objectId == 1 ? CDeviceMenu::kCmdAddPartition : CDeviceMenu::kCmdAddPanels;
        // The add-partition command is chosen on the transmitter and the add-panels command on the
        // partition; both are refused with the limit of 16 devices before any dialog.
        Choose(ItemOf(objectId), command);
        ASSERT_EQ(Boxes().size(), 1u) << objectId;
        EXPECT_EQ(Boxes()[0].text, "Количество устройств на интерфейсе не может быть больше 16");
        EXPECT_EQ(Boxes()[0].caption, "");
    }
    EXPECT_FALSE(*opened);
    // Nothing was created: the 2 objects above the panels plus the 16 panels.
    EXPECT_EQ(Helper().GetObjects().size(), 18u);
}

TEST_F(MenuTest, FivePanelsFrom125GiveThreeAndAReport) {
    // A single master panel at address 124; the dialog proposes 125, the next address.
    StartWith(TreeWithPanels(1, 124));
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        EXPECT_EQ(uitest::Find<QLabel>(&dialog, "id1004")->text(), "Адрес");
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1001")->text(), "125");
        auto* count = uitest::Find<QComboBox>(&dialog, "id1010");
        EXPECT_EQ(count->count(), 15);
        // Index 4 of the count box asks for five panels, as the report's total shows.
        uitest::PickWithKeys(count, 4);
        uitest::Press(uitest::Find<QLineEdit>(&dialog, "id1001"), Qt::Key_Return);
    });
    Choose(ItemOf(2), CDeviceMenu::kCmdAddPanels);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Создание ПКП");
    // Only three of the five are created. After Restart the addresses are 124 to 127, so none past
    // 127 is given; the new panels are not masters and all belong to partition 0.
    EXPECT_EQ(Boxes()[0].text, "Было создано 3 устройств из 5");
    Restart();
    std::vector<int> addresses;
    for (int id : ChildIds(ItemOf(2))) {
        addresses.push_back(Object(id)->GetAddress());
        if (Object(id)->GetAddress() > 124) {
            EXPECT_EQ(Object(id)->GetDeviceFlags() & CDeviceObject::kMasterFlag, 0);
            EXPECT_EQ(Object(id)->GetPartition(), 0);
        }
    }
    EXPECT_EQ(addresses, (std::vector<int>{124, 125, 126, 127}));
}

TEST_F(MenuTest, PanelsSkipUsedAddressesUnlessOneIsAsked) {
    StartWith(kThreePanels);
    // One panel at a used address: refused.
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "4");
        uitest::Press(number, Qt::Key_Return);
    });
    // With a count of one, the asked address 4 is taken by a panel, so the request is refused
    // rather than moved to a free address.
    Choose(ItemOf(2), CDeviceMenu::kCmdAddPanels);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "ПКП с таким адресом уже существует");
    // Three from 3: 3 and 4 are taken, so 5, 6 and 7 (a module's 5 does not count).
    ClearBoxes();
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "3");
        uitest::PickWithKeys(uitest::Find<QComboBox>(&dialog, "id1010"), 2);
        uitest::Press(number, Qt::Key_Return);
    });
    // With index 2, three panels are asked from address 3. They take 5, 6 and 7, and the module's
    // address 5 is not treated as taken. The new panels come after panel 9 in the partition, and
    // the caret ends on the last one created.
    Choose(ItemOf(2), CDeviceMenu::kCmdAddPanels);
    EXPECT_TRUE(Boxes().empty());
    std::vector<int> addresses;
    for (int id : ChildIds(ItemOf(2))) {
        addresses.push_back(Object(id)->GetAddress());
    }
    EXPECT_EQ(addresses, (std::vector<int>{3, 4, 9, 5, 6, 7}));
    EXPECT_EQ(Tree()->GetItemObject(Tree()->currentItem())->GetAddress(), 7);
}

TEST_F(MenuTest, AModuleWithoutLogicalAddressGetsAddressZeroOnce) {
    StartWith(uitest::kSampleTree);
    for (int round = 0; round < 2; ++round) {
        uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
            // For this module type the number field is hidden and there are two types to choose
            // from; Return accepts the first type.
            EXPECT_FALSE(uitest::Find<QLineEdit>(&dialog, "id1001")->isVisible());
            auto* type = uitest::Find<QComboBox>(&dialog, "id1000");
            EXPECT_EQ(type->count(), 2);
            EXPECT_EQ(type->currentText(), "Тестовый модуль");
            uitest::Press(type, Qt::Key_Return);
        });
        Choose(ItemOf(1), CDeviceMenu::kCmdAddModule);
    }
    // The first round creates the module at address 0. The second round is refused because address
    // 0 is now taken.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Устройство с таким адресом уже существует");
    CDeviceObject* module = Helper().FindChild(100, 0, kDeviceKindExt);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CurrentId(), module->GetObjectId());
    std::vector<CDeviceObject*> modules;
    Helper().CollectRelatedObjects(Object(1), kDeviceKindExt, modules);
    // The transmitter holds two modules, kSampleTree's module 5 and the new one, so the object
    // built for the refused round was removed.
    EXPECT_EQ(modules.size(), 2u) << "the scratch object is gone";
}

TEST_F(MenuTest, ABusIsRefusedWhereThereIsOneOrCannotBe) {
    StartWith(uitest::kSampleTree);
    // Transmitter 1 of kSampleTree already has bus 6, so the refusal comes at once.
    Choose(ItemOf(1), CDeviceMenu::kCmdAddBus);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "У устройства уже существует группа управления");
}

// The delivered plug-ins: a transmitter type with a control-group bus (flag 0x10000) and one
// without.
TEST_F(MenuTest, TheControlGroupBusOfTheDeliveredPlugins) {
    // The plug-in folder is set before StartWith, so the delivered plug-ins are the ones loaded.
    pluginFolder_ = IRVAK_PLUGIN_DIR;
    StartWith({{1, "SPI.Irvak.R6", 100, -1}, {2, "SPI.Irvak.L3", 200, -1}});
    Choose(ItemOf(1), CDeviceMenu::kCmdAddBus);
    EXPECT_TRUE(Boxes().empty());
    std::vector<CDeviceObject*> buses;
    Helper().CollectRelatedObjects(Object(1), kDeviceKindBus, buses);
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(buses[0]->GetTypeId(), "BUS.CONTROL");
    // The new bus is transmitter 1's only child, and the caret moves onto it.
    EXPECT_EQ(ChildIds(ItemOf(1)), std::vector<int>{buses[0]->GetObjectId()});
    EXPECT_EQ(CurrentId(), buses[0]->GetObjectId());
    const int busId = buses[0]->GetObjectId();

    const struct {
        int objectId;
        const char* message;
    } refused[] = {
        {1, "У устройства уже существует группа управления"},
        {2, "У устройства не может быть группы управления"},
    };
    // Transmitter 1 now has a bus and is refused a second one, while the L3 type cannot have one
    // at all.
    for (const auto& r : refused) {
        ClearBoxes();
        Choose(ItemOf(r.objectId), CDeviceMenu::kCmdAddBus);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, r.message);
    }
    // The bus was stored and comes back after a reload.
    Restart();
    EXPECT_EQ(ChildIds(ItemOf(1)), std::vector<int>{busId});
}

TEST_F(MenuTest, ADeliveredTransmitterComesWithItsPartitionAndPanel) {
    pluginFolder_ = IRVAK_PLUGIN_DIR;
    // An empty store, so the new transmitter is the only root.
    StartWith({});
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* type = uitest::Find<QComboBox>(&dialog, "id1000");
        // The type is found by its shown name, and ASSERT_GE stops the callback if the name is
        // absent.
        const int r6 = type->findText("Ирвак GSM Р6");
        ASSERT_GE(r6, 0);
        uitest::PickWithKeys(type, r6);
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, "7001");
        uitest::Press(number, Qt::Key_Return);
    });
    Choose(nullptr, CDeviceMenu::kCmdAddTransmitter);
    ASSERT_EQ(RootIds().size(), 1u);
    QTreeWidgetItem* transmitter = Tree()->topLevelItem(0);
    EXPECT_EQ(Tree()->GetItemObject(transmitter)->GetTypeId(), "SPI.Irvak.R6");
    ASSERT_EQ(transmitter->childCount(), 1);
    // The partition and the panel created with it take the types of the same plug-in, and the
    // panel shows the master image.
    EXPECT_EQ(Tree()->GetItemObject(transmitter->child(0))->GetTypeId(), "PAR.Irvak.R6");
    ASSERT_EQ(transmitter->child(0)->childCount(), 1);
    CDeviceObject* panel = Tree()->GetItemObject(transmitter->child(0)->child(0));
    EXPECT_EQ(panel->GetTypeId(), "PKP.Irvak.R6");
    EXPECT_EQ(CDeviceTree::GetItemImage(transmitter->child(0)->child(0)),
              deviceimages::kMasterPanelImage);
}

}  // namespace
