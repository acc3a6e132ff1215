// The main window started on a temporary folder with the test plug-ins: the store it reads or
// creates, the tree it builds, the pages and help texts of the selected device, the layout of
// the panes, the menus and the keys.
#include <tinyxml.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "FrameTest.h"
#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceIcons.h"
#include "ui/InformationFrame.h"
#include "ui/PaneContainer.h"
#include "ui/ProductInfo.h"

namespace {

using uitest::FrameTest;
using uitest::StoredDevice;

TEST_F(FrameTest, AFreshFolderGivesAnEmptyTreeAndAnEmptyStore) {
    Start();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    TiXmlDocument store;
    // On a fresh folder the program writes devices.xml with an empty <list> root; if parsing
    // fails, the file's content is printed.
    ASSERT_TRUE(store.Parse(ReadData("devices.xml").c_str())) << ReadData("devices.xml");
    const TiXmlElement* list = store.FirstChildElement("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FirstChild(), nullptr) << "the list is empty";
    EXPECT_EQ(Frame().windowTitle(), product::kCaption);
    // The caption's literal text is pinned here as well as the constant, so a change to either one
    // is caught.
    EXPECT_EQ(Frame().windowTitle(), "Irvak Configurator 2.13 (ПЦН 4.Х)");
    EXPECT_EQ(uitest::Find<QLabel>(&Frame(), "statusReady")->text(), "Готов");
}

TEST_F(FrameTest, TransmittersAreSortedByDeviceIdWhateverTheStoreOrder) {
    // An equal DeviceID goes before the one inserted earlier.
    WriteStore({{1, "SPI.TEST.01", 500, -1},
                {2, "SPI.TEST.01", 20, -1},
                {3, "SPI.TEST.01", 300, -1},
                {4, "SPI.TEST.01", 20, -1},
                {5, "SPI.TEST.01", 7, -1},
                {6, "SPI.TEST.01", 9000, -1}});
    Start();
    // Sorted by the third field: 7 (id 5), 20 (ids 4 and 2), 300 (id 3), 500 (id 1), 9000 (id 6);
    // of the two 20s, id 4, stored later, comes before id 2.
    EXPECT_EQ(RootIds(), (std::vector<int>{5, 4, 2, 3, 1, 6}));
}

TEST_F(FrameTest, EachKindHasItsPlaceTextAndImage) {
    std::vector<StoredDevice> devices = uitest::kSampleTree;
    // Neither a panel whose partition is missing nor an object of an unknown transmitter shows.
    devices.push_back({9, "PKP.TEST.01", -1, 100, 9, 5});
    devices.push_back({10, "EXT.TEST.01", -1, 999, 1});
    WriteStore(devices);
    Start();
    // Ids 9 and 10 appear nowhere in the tree, neither at the top nor as children.
    EXPECT_EQ(RootIds(), (std::vector<int>{1, 8}));
    EXPECT_EQ(ChildIds(ItemOf(1)), (std::vector<int>{6, 2, 7, 5}));
    EXPECT_EQ(ChildIds(ItemOf(2)), (std::vector<int>{3, 4}));
    EXPECT_EQ(Tree()->FindItem(nullptr, 9), nullptr);
    EXPECT_EQ(Tree()->FindItem(nullptr, 10), nullptr);

    const struct {
        int id;
        const char* text;
        int image;
    } cases[] = {
        {1, "[100] - Тестовый СПИ", 0},
        {8, "Склад [200]", 0},
        {2, "Раздел[0] - Тестовый раздел", 3},
        {7, "Офис [1]", 3},
        {5, "Тестовый модуль [5]", 6},
        {3, "[3] - Тестовый ПКП", deviceimages::kMasterPanelImage},
        {4, "[4] - Тестовый ПКП", 9},
        {6, "Группа управления", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QTreeWidgetItem* item = ItemOf(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), c.text);
        EXPECT_EQ(CDeviceTree::GetItemImage(item), c.image);
        // Comparing cache keys checks that the item shows the very pixmap that GetImage returns
        // for its image index.
        EXPECT_EQ(item->icon(0).cacheKey(), deviceimages::GetImage(c.image).cacheKey());
    }
}

TEST_F(FrameTest, SelectingAnObjectShowsItsPluginsPagesUnderItsKindsTitle) {
    WriteStore(uitest::kSampleTree);
    Start();
    const struct {
        int id;
        const char* title;
        const char* firstTab;
    } cases[] = {
        {3, "Конфигурация ПКП", "Конфигурация"},
        {1, "Конфигурация СПИ", "Оповещение"},
        {2, "Конфигурация раздела", "Конфигурация"},
        {5, "Конфигурация устройства расширения", "Оповещение"},
        {6, "", "Общие параметры"},
        {4, "Конфигурация ПКП", "Конфигурация"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Click(ItemOf(c.id));
        EXPECT_EQ(CurrentId(), c.id);
        CPaneContainerEx* pane = Frame().GetPaneContainer();
        // The object with id 6 shows an empty title but still has a page host with tabs.
        EXPECT_EQ(pane->GetTitle(), c.title);
        QWidget* client = pane->GetClient();
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(client->isVisible());
        // The client shown is the page host of the selected object, so selecting another object
        // changes the visible page area.
        EXPECT_EQ(client, Frame().GetDeviceHelper().FindObject(c.id)->GetPageHost());
        auto* tabs = client->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), c.firstTab);
    }
    // Both panels share their plug-in's one page host, which shows the one selected.
    EXPECT_EQ(Frame().GetDeviceHelper().FindObject(3)->GetPageHost(),
              Frame().GetDeviceHelper().FindObject(4)->GetPageHost());
}

TEST_F(FrameTest, ThePaneTitleIsArialBold20) {
    WriteStore(uitest::kSampleTree);
    Start();
    Click(ItemOf(1));
    auto* title = uitest::Find<QLabel>(Frame().GetPaneContainer(), "paneTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Конфигурация СПИ");
    const QFont font = title->font();
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.weight(), QFont::Bold);
    // Shown in Arial or a face with Arial's metrics, which the font configuration names for it.
    const QStringList arialFaces = {"Arial", "Liberation Sans", "Arimo"};
    // QFontInfo gives the face actually used for the requested font, which may be a
    // metric-compatible substitute rather than Arial itself.
    EXPECT_TRUE(arialFaces.contains(QFontInfo(font).family()))
        << QFontInfo(font).family().toStdString();
}

TEST_F(FrameTest, ThePanesAreLaidOutAtStartAndAgainOnEverySelection) {
    WriteStore(uitest::kSampleTree);
    Start();
    auto check = [this] {
        QSplitter* outer = Frame().GetOuterSplitter();
        QSplitter* inner = Frame().GetInnerSplitter();
        EXPECT_EQ(outer->sizes().value(0), CMainFrame::kTreeWidth);
        // Integer division: an inner splitter 600 pixels high should give its upper pane 400.
        // sizes().value(0) yields 0 when there are no panes, so a missing pane fails the check
        // instead of crashing.
        EXPECT_EQ(inner->sizes().value(0), inner->height() * 2 / 3);
        EXPECT_GT(inner->sizes().value(1), 0);
    };
    check();
    // The sizes are changed by hand so that the following selection is shown to restore the
    // layout.
    Frame().GetOuterSplitter()->setSizes({350, 400});
    Frame().GetInnerSplitter()->setSizes({100, 500});
    Click(ItemOf(8));
    check();
}

TEST_F(FrameTest, DeletingTheShownObjectEmptiesThePageAreaAndTheInformationPane) {
    WriteData("IrvakConfigurator.xml",
              "<Devices><PKP.TEST.01><Tab name=\"Конфигурация\">Шлейфы</Tab></PKP.TEST.01>"
              "</Devices>");
    WriteStore(uitest::kSampleTree);
    Start();
    Click(ItemOf(4));
    ASSERT_EQ(Frame().GetInformationFrame()->GetInfoText(), "Шлейфы");
    ASSERT_NE(Frame().GetPaneContainer()->GetClient(), nullptr);

    // What the delete command does: the object goes, then its item.
    CDeviceHelper& helper = Frame().GetDeviceHelper();
    // The object is removed from the helper before its tree item is deleted, which is the order
    // the delete command uses.
    helper.RemoveObject(helper.FindObject(4));
    Tree()->DeleteDeviceItem(ItemOf(4));
    EXPECT_EQ(Tree()->currentItem(), nullptr);
    EXPECT_EQ(Frame().GetPaneContainer()->GetClient(), nullptr);
    EXPECT_EQ(Frame().GetPaneContainer()->GetTitle(), "");
    EXPECT_EQ(Frame().GetInformationFrame()->GetInfoText(), "");
    EXPECT_EQ(Tree()->FindItem(nullptr, 4), nullptr);
    // Deleting item 4 leaves its sibling 3 under item 2.
    EXPECT_EQ(ChildIds(ItemOf(2)), std::vector<int>{3});
}

TEST_F(FrameTest, TheHelpTextOfTheShownTabReachesTheInformationPane) {
    // The escaped &lt;br&gt; reaches the program as "<br>", which is expected to come out as a
    // line break in the pane.
    WriteData("IrvakConfigurator.xml",
              "<Devices><SPI.TEST.01>"
              "<Tab name=\"Оповещение\">Каналы&lt;br&gt;оповещения</Tab>"
              "<Tab name=\"Дополнительно\">Питание</Tab>"
              "</SPI.TEST.01></Devices>");
    WriteStore(uitest::kSampleTree);
    Start();
    CInformationFrame* info = Frame().GetInformationFrame();
    Click(ItemOf(1));
    EXPECT_EQ(info->GetInfoText(), "Каналы\nоповещения");
    auto* tabs = Frame().GetPaneContainer()->GetClient()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    // The click lands in the middle of the second tab, switching to "Дополнительно" and its text.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(info->GetInfoText(), "Питание");
    // A tab the file lacks shows its type id and caption.
    Click(ItemOf(6));
    // With no entry for the tab, the pane shows the type id and tab caption joined by '/'.
    EXPECT_EQ(info->GetInfoText(), "BUS.TEST.01/Общие параметры");
    EXPECT_EQ(uitest::Find<QPlainTextEdit>(info, "id1007")->isReadOnly(), true);
}

TEST_F(FrameTest, WithoutAHelpFileInTheDataFolderTheProgramsCopyAnswers) {
    WriteStore(uitest::kSampleTree);
    ASSERT_TRUE(MakeFolders(ProgramFolder()));
    // The help file exists only in the program folder, not in the data folder, yet its text is
    // still shown.
    ASSERT_TRUE(WriteFileAtomically(JoinPath(ProgramFolder(), "IrvakConfigurator.xml"),
                                    "<Devices><BUS.TEST.01><Tab name=\"Общие параметры\">Выходы"
                                    "</Tab></BUS.TEST.01></Devices>"));
    Start();
    Click(ItemOf(6));
    EXPECT_EQ(Frame().GetInformationFrame()->GetInfoText(), "Выходы");
}

TEST_F(FrameTest, MenusCarryTheTextsIdsAndShortcuts) {
    Start();
    const struct {
        CMainFrame::Command id;
        const char* text;
        const char* shortcut;
    } cases[] = {
        {CMainFrame::kCmdServerConnect, "Подключиться к серверу ПЦН", ""},
        {CMainFrame::kCmdServerDisconnect, "Разорвать соединение с сервером ПЦН", ""},
        {CMainFrame::kCmdFileExit, "&Выход", ""},
        {CMainFrame::kCmdAddDevice, "Добавить устройство...", "Ctrl+N"},
        {CMainFrame::kCmdSearchDevice, "Поиск устройства...", "Ctrl+F"},
        {CMainFrame::kCmdSettings, "Общие настройки", ""},
        {CMainFrame::kCmdViewToolBar, "Панель инструментов", ""},
        {CMainFrame::kCmdViewStatusBar, "Панель состояния", ""},
        {CMainFrame::kCmdAppAbout, "&О программе...", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Actions are found by the object name "cmd" followed by the command's number; an action
        // without a shortcut gives an empty string.
        QAction* action = Frame().findChild<QAction*>(QString("cmd%1").arg(c.id));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(action->shortcut().toString(), c.shortcut);
    }
    QStringList menus;
    for (QAction* menu : Frame().menuBar()->actions()) {
        menus.append(menu->text());
    }
    // The menu titles keep their '&' accelerator marks.
    EXPECT_EQ(menus, QStringList({"&Файл", "&Редактирование", "Настройки", "&Вид", "&Помощь"}));
    // Until a session reports a connection, only connecting is offered.
    EXPECT_TRUE(Frame().GetAction(CMainFrame::kCmdServerConnect)->isEnabled());
    EXPECT_FALSE(Frame().GetAction(CMainFrame::kCmdServerDisconnect)->isEnabled());
}

TEST_F(FrameTest, TheViewMenuShowsAndHidesTheToolBarAndTheStatusBar) {
    Start();
    QToolBar* toolBar = Frame().GetToolBar();
    QStringList commands;
    for (QAction* action : toolBar->actions()) {
        commands.append(action->objectName());
    }
    // The tool bar's actions are compared by object name, in order.
    EXPECT_EQ(commands, QStringList({"cmd32776", "cmd32777", "cmd32781", "cmd32778"}));
    QAction* toolBarCheck = Frame().GetAction(CMainFrame::kCmdViewToolBar);
    QAction* statusBarCheck = Frame().GetAction(CMainFrame::kCmdViewStatusBar);
    ASSERT_TRUE(toolBarCheck->isChecked());
    ASSERT_TRUE(statusBarCheck->isChecked());
    EXPECT_TRUE(toolBar->isVisible());
    EXPECT_TRUE(Frame().statusBar()->isVisible());
    // Each trigger toggles both checkable actions: the first pass hides both bars and unchecks
    // both actions, the second pass shows and checks them again.
    for (bool shown : {false, true}) {
        toolBarCheck->trigger();
        statusBarCheck->trigger();
        EXPECT_EQ(toolBar->isVisible(), shown);
        EXPECT_EQ(toolBarCheck->isChecked(), shown);
        EXPECT_EQ(Frame().statusBar()->isVisible(), shown);
        EXPECT_EQ(statusBarCheck->isChecked(), shown);
    }
}

// The commands' side of the tree, as the context menu's command set will take it.
class RecordingCommands : public CDeviceTreeCommands {
public:
    // Records the object id of the item a context menu was asked for.
    void OnContextMenu(QTreeWidgetItem* item, const QPoint&) override {
        menus.push_back(CDeviceTree::GetItemObjectId(item));
    }
    // Returns no object, so adding changes neither the tree nor the selection, and only the
    // counter shows that the command arrived.
    CDeviceObject* AddTransmitter() override {
        ++added;
        return nullptr;
    }
    std::vector<int> menus;
    int added = 0;
};

TEST_F(FrameTest, CtrlNAndCtrlFWorkWhileTheTreeHasTheFocus) {
    WriteStore(uitest::kSampleTree);
    Start();
    RecordingCommands commands;
    // commands is a local, so the tree is given nullptr again at the end of the test before
    // commands is destroyed.
    Tree()->SetCommands(&commands);
    Click(ItemOf(8));
    // The keys below go to the tree, so the shortcuts must work while the tree has focus.
    ASSERT_EQ(QApplication::focusWidget(), Tree());

    uitest::Press(Tree(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(commands.added, 1);
    EXPECT_EQ(CurrentId(), 8) << "adding by the frame command selects nothing itself";

    // Ctrl+F opens the search; a transmitter chosen there becomes the only selected item, the
    // caret and expanded.
    bool opened = false;
    // The search dialog is recognised by its object name; typing "100" should leave exactly one
    // match, which Return confirms.
    uitest::WhenModalOpens([](QWidget* w) { return w->objectName() == "CDeviceSearchDlg"; },
                           [&](QWidget* dialog) {
                               opened = true;
                               uitest::TypeText(uitest::Find<QLineEdit>(dialog, "id1027"), "100");
                               auto* list = uitest::Find<QTreeWidget>(dialog, "id1028");
                               ASSERT_EQ(list->topLevelItemCount(), 1);
                               list->setCurrentItem(list->topLevelItem(0));
                               uitest::Press(list, Qt::Key_Return);
                           });
    uitest::Press(Tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(opened);
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(SelectedIds(), std::vector<int>{1});
    EXPECT_TRUE(ItemOf(1)->isExpanded());
    EXPECT_EQ(Frame().GetPaneContainer()->GetTitle(), "Конфигурация СПИ");
    Tree()->SetCommands(nullptr);
}

TEST_F(FrameTest, ACancelledSearchChangesNothing) {
    WriteStore(uitest::kSampleTree);
    Start();
    Click(ItemOf(3));
    uitest::WhenModalOpens([](QWidget* w) { return w->objectName() == "CDeviceSearchDlg"; },
                           [](QWidget* dialog) { uitest::Press(dialog, Qt::Key_Escape); });
    Frame().GetAction(CMainFrame::kCmdSearchDevice)->trigger();
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(SelectedIds(), std::vector<int>{3});
}

TEST_F(FrameTest, ExitClosesTheWindow) {
    Start();
    Frame().GetAction(CMainFrame::kCmdFileExit)->trigger();
    // Exit closes the frame, leaving it hidden.
    EXPECT_FALSE(Frame().isVisible());
}

}  // namespace
