// The device pages inside the program, against the transmitter simulator over TCP: reading the
// configuration ("Прочитать базу") fills the page shown in the main window, a user's edit on
// that page is carried by the next "Записать базу", and the simulator receives the changed block
// while every other block comes back as the device held it. A new connection password typed
// into the plug-in's "Новый пароль" opens the next jobs, the old one no longer. The jobs run
// through the job entry point with the command lists the tree's context menu builds.
#include <QAbstractItemView>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FrameTest.h"
#include "PluginBench.h"
#include "ProgressDialogs.h"
#include "TcpDeviceSimulator.h"
#include "WaitLimit.h"
#include "base/CodeTables.h"
#include "jobs/DeviceJobs.h"
#include "link/ChannelTimings.h"
#include "ui/PaneContainer.h"

namespace {

using uitest::Blocks;
using uitest::CPluginBench;

constexpr int32_t kDeviceId = 1234;
constexpr const char* kPassword = "85207";
constexpr int kPanelAddress = 2;

class PagesThroughProgram : public uitest::FrameTest {
protected:
    static constexpr int kTransmitterObject = 1;

    void SetUp() override {
        FrameTest::SetUp();
        pluginFolder_ = IRVAK_PLUGIN_DIR;
    }
    void TearDown() override {
        FrameTest::TearDown();
        simulator_.reset();
    }

    // The simulator of a transmitter of that type with the scenario's devices and blocks, the
    // store with that transmitter alone (and these stored parameter values) and the program's
    // settings pointing at the simulator; then the main window.
    void StartWith(const std::string& transmitterType, devsim::DeviceScenario scenario,
                   const std::vector<std::pair<std::string, std::string>>& parameters = {}) {
        scenario.deviceId = kDeviceId;
        scenario.password = kPassword;
        scenario.model = CPluginBench().ModelOf(transmitterType);
        simulator_ = std::make_unique<devsim::CTcpDeviceSimulator>(std::move(scenario));
        std::string error;
        ASSERT_TRUE(simulator_->Start(0, error)) << error;
        WriteData(CDeviceHelper::kIniFileName,
                  "[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                      std::to_string(simulator_->GetPort()) + "\r\n");
        std::vector<std::pair<std::string, std::string>> vars = {
            {"Name", ""},           {"DeviceID", std::to_string(kDeviceId)},
            {"PID", "-1"},          {"Address", "0"},
            {"Partition", "0"},     {"DeviceFlags", "0"},
            {"Password", kPassword}};
        vars.insert(vars.end(), parameters.begin(), parameters.end());
        WriteData("devices.xml", devicetest::StoreText(devicetest::ListItemText(
                                     kTransmitterObject, transmitterType, vars)));
        Start();
        Frame().GetDeviceHelper().SetAnswerTimeoutOverride(testsupport::kDeviceAnswerMs);
    }

    CDeviceObject* Object(int32_t objectId) {
        return Frame().GetDeviceHelper().FindObject(objectId);
    }
    CDeviceObject* Transmitter() { return Object(kTransmitterObject); }

    // Runs a command list on the transmitter as the context menu does, through the program's
    // user interface, and closes its progress dialog once the job has ended; true when no
    // failure line was shown. `rows`, when given, receives the rows the dialog showed.
    bool Execute(const std::vector<CommandEntry>& commands,
                 std::vector<std::string>* rows = nullptr) {
        uitest::CloseWhenFinished<CProcessCommandDlg>([rows](CProcessCommandDlg& dialog) {
            if (rows != nullptr) {
                *rows = uitest::ProgressRows(dialog);
            }
        });
        const bool done = CDeviceJobs(Frame().GetDeviceHelper(), Frame().GetUserInterface())
                              .ExecuteCommands(Transmitter(), commands, false, true);
        // The main window is the active one again once the dialog has gone.
        Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame(), testsupport::kWaitLimitMs));
        return done;
    }
    // "Прочитать базу": the configuration and every read command of the tree; then the
    // transmitter's subtree is built anew from what the answer made.
    bool ReadConfiguration(std::vector<std::string>* rows = nullptr) {
        const bool done = Execute({{kTransmitterObject, 28, 0}}, rows);
        QTreeWidgetItem* item = ItemOf(kTransmitterObject);
        while (item != nullptr && item->childCount() > 0) {
            Tree()->DeleteDeviceItem(item->child(0));
        }
        Tree()->AddTransmitterChildren(item, Transmitter());
        return done;
    }
    // "Записать базу": the configuration of the transmitter and of each of its panels, the
    // control outputs where the transmitter has a control-group bus, and every write command of
    // the tree.
    bool WriteConfiguration() {
        std::vector<CommandEntry> commands{{kTransmitterObject, 27, 0}};
        std::vector<CDeviceObject*> panels;
        Frame().GetDeviceHelper().CollectRelatedObjects(Transmitter(), kDeviceKindPkp, panels);
        for (CDeviceObject* panel : panels) {
            commands.push_back({panel->GetObjectId(), 27, 0});
        }
        if ((Transmitter()->GetTypeFlags() & IRVAK_TYPE_FLAG_CONTROL_BUS) != 0) {
            commands.push_back({kTransmitterObject, 35, 0});
        }
        return Execute(commands);
    }

    // The blocks the simulator received at an address with the write codes of `held` (the
    // partition's commands go to its master panel's address too): read code -> the last block.
    Blocks ReceivedBlocks(int address, const Blocks& held) const {
        Blocks blocks;
        for (const devsim::SimRequest& request : simulator_->GetEngine().GetRequests()) {
            if (request.kind == 9 && request.address == address &&
                held.count(request.code + 1) != 0) {
                blocks[request.code + 1] = request.data;
            }
        }
        return blocks;
    }

    // The last block the simulator received with a write code at an address.
    std::vector<uint8_t> ReceivedBlock(int address, int32_t writeCode) const {
        std::vector<uint8_t> block;
        for (const devsim::SimRequest& request : simulator_->GetEngine().GetRequests()) {
            if (request.kind == 9 && request.address == address && request.code == writeCode) {
                block = request.data;
            }
        }
        return block;
    }

    // The page of that class shown in the page area.
    QWidget* ShownPage(const char* pageClass) const {
        auto* page = Frame().GetPaneContainer()->findChild<QWidget*>(pageClass);
        EXPECT_TRUE(page != nullptr && page->isVisible()) << pageClass << " is not shown";
        return page;
    }

    std::unique_ptr<devsim::CTcpDeviceSimulator> simulator_;
};

// Every block written is the block the device held, but the one of `changed`, which differs.
void ExpectOnlyChanged(const Blocks& held, const Blocks& written, int changed) {
    for (const auto& [readCode, block] : held) {
        SCOPED_TRACE("block of write code " + std::to_string(readCode - 1));
        ASSERT_EQ(written.count(readCode), 1u);
        if (readCode == changed) {
            EXPECT_NE(written.at(readCode), block) << "the edit is carried";
        } else {
            EXPECT_EQ(written.at(readCode), block) << "unchanged";
        }
    }
}

// ---- The transmitter's "Оповещение" ----

constexpr const char* kTransmitterType = "SPI.Irvak.L3.02";
// Channels GPRS (bit 0) and VOICE (bit 3) on; SMS (bit 2, block 147) off, with a number of the
// main network.
constexpr const char* kHeldNotification = "257=9\r\n1793=+79161234567\r\n";
constexpr int32_t kSmsRead = 148;

// The channel list of the notification page.
QTreeWidget* ChannelList(QWidget* page) {
    auto* list = page->findChild<QTreeWidget*>("id1004");
    EXPECT_NE(list, nullptr);
    return list;
}

QTreeWidgetItem* Channel(QTreeWidget* list, const QString& name) {
    const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << name.toStdString();
    return found.size() == 1 ? found.front() : nullptr;
}

QStringList CheckedChannels(QTreeWidget* list) {
    QStringList checked;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) {
            checked.append(list->topLevelItem(i)->text(0));
        }
    }
    return checked;
}

// Clicks the check box of a channel, as a user switches it on or off.
void ClickChannelBox(QTreeWidget* list, QTreeWidgetItem* item) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// Clicks a channel's name, which shows its settings in the grid.
void SelectChannel(QTreeWidget* list, QTreeWidgetItem* item) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The values the grid of the page shows.
QStringList GridValues(QWidget* page) {
    QStringList values;
    auto* grid = page->findChild<QWidget*>("id1003");
    auto* tree = grid != nullptr ? grid->findChild<QTreeWidget*>() : nullptr;
    EXPECT_NE(tree, nullptr);
    for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i) {
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            values.append(tree->topLevelItem(i)->child(j)->text(1));
        }
    }
    return values;
}

// Clicks the value of a grid row and replaces it by typing, ended with Enter.
void TypeIntoGrid(QWidget* page, const QString& category, const QString& caption,
                  const QString& text) {
    auto* grid = page->findChild<QWidget*>("id1003");
    auto* tree = grid != nullptr ? grid->findChild<QTreeWidget*>() : nullptr;
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        for (int j = 0; group->text(0) == category && j < group->childCount(); ++j) {
            if (group->child(j)->text(0) == caption) {
                row = group->child(j);
            }
        }
    }
    ASSERT_NE(row, nullptr) << caption.toStdString();
    tree->scrollToItem(row);
    const QPoint value(tree->header()->sectionViewportPosition(1) + 20,
                       tree->visualItemRect(row).center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, value);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor opened";
    editor->selectAll();
    uitest::Press(editor, Qt::Key_Delete);
    uitest::TypeText(editor, text);
    uitest::Press(editor, Qt::Key_Return);
}

TEST_F(PagesThroughProgram, NotificationPageShowsTheReadChannelsAndItsEditIsWritten) {
    Blocks held;
    {
        CPluginBench bench;
        held = bench.HeldBlocks(kTransmitterType, kHeldNotification);
    }
    ASSERT_EQ(held.count(kSmsRead), 1u);
    devsim::DeviceScenario scenario;
    for (const auto& [readCode, block] : held) {
        scenario.blocks[{0, readCode}] = block;
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(kTransmitterType, scenario));

    Click(ItemOf(kTransmitterObject));
    QWidget* page = ShownPage("CFrame_Notification");
    ASSERT_NE(page, nullptr);
    QTreeWidget* channels = ChannelList(page);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(CheckedChannels(channels), QStringList{}) << "a new transmitter has none on";

    ASSERT_TRUE(ReadConfiguration());
    EXPECT_EQ(CheckedChannels(channels), (QStringList{"TCP/IP - GPRS", "VOICE"}));
    QTreeWidgetItem* sms = Channel(channels, "SMS");
    ASSERT_NE(sms, nullptr);
    SelectChannel(channels, sms);
    EXPECT_TRUE(GridValues(page).contains("+79161234567"));

    ClickChannelBox(channels, sms);
    EXPECT_EQ(CheckedChannels(channels), (QStringList{"TCP/IP - GPRS", "SMS", "VOICE"}));
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(page, "Основная сеть", "Телефон 1", "+7 999 765-43-21"));
    EXPECT_TRUE(GridValues(page).contains("+79997654321"));
    ASSERT_TRUE(WriteConfiguration());
    EXPECT_TRUE(Boxes().empty());

    const Blocks received = ReceivedBlocks(0, held);
    ASSERT_EQ(received.size(), held.size()) << "every write command of the transmitter";
    ExpectOnlyChanged(held, received, kSmsRead);
    frame_.reset();
    CPluginBench bench;
    const std::string channelBits =
        bench.ParameterAfterRead(kTransmitterType, kSmsRead, received.at(kSmsRead), 257);
    EXPECT_EQ(std::stoi(channelBits) & 4, 4) << "SMS is on in the block the device got";
    EXPECT_EQ(bench.ParameterAfterRead(kTransmitterType, kSmsRead, received.at(kSmsRead), 1793),
              "+79997654321");
}

// ---- The control panel's loops ----

constexpr const char* kPanelTransmitterType = "SPI.Irvak.R6";
constexpr const char* kPanelType = "PKP.Irvak.R6";
// Loop 1 a security loop with "Задержка" and "Тихая тревога", loop 2 a fire loop.
constexpr const char* kHeldLoops = "259=0;34;;;\r\n260=1;2;;;\r\n";
constexpr int32_t kLoopsRead = 2;
enum { kLoopNumber, kLoopType, kLoopStrategy, kLoopFlags };
enum { kFlagFast, kFlagDelay, kFlagAutoArm, kFlagAllDay, kFlagSilent };

QTableWidget* LoopTable(QWidget* page) {
    auto* list = page->findChild<QWidget*>("id1009");
    auto* table = list != nullptr ? list->findChild<QTableWidget*>() : nullptr;
    EXPECT_NE(table, nullptr);
    return table;
}

// Opens a check-list cell with a double click, clicks its options and ends with Enter.
void ToggleLoopFlags(QTableWidget* table, int row, const QList<int>& options) {
    const QModelIndex cell = table->model()->index(row, kLoopFlags);
    table->scrollTo(cell);
    const QPoint centre = table->visualRect(cell).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre);
    auto* box = table->parentWidget()->findChild<QListWidget*>();
    ASSERT_TRUE(box != nullptr && box->isVisible()) << "no check list opened";
    for (int option : options) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->item(option)).center());
    }
    uitest::Press(box, Qt::Key_Return);
}

TEST_F(PagesThroughProgram, LoopPageShowsTheReadLoopsAndItsEditIsWritten) {
    Blocks held;
    int model = -1;
    {
        CPluginBench bench;
        held = bench.HeldBlocks(kPanelType, kHeldLoops);
        model = bench.ModelOf(kPanelType);
    }
    ASSERT_EQ(held.count(kLoopsRead), 1u);
    devsim::DeviceScenario scenario;
    scenario.children[kPanelAddress] = devsim::ChildDevice{model, {2, 0, 'B', 1}};
    // One record: the master panel of partition 0.
    scenario.blocks[{0, 28}] = {kPanelAddress, 0, 1, static_cast<uint8_t>(model)};
    for (const auto& [readCode, block] : held) {
        scenario.blocks[{kPanelAddress, readCode}] = block;
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(kPanelTransmitterType, scenario));

    Click(ItemOf(kTransmitterObject));
    ASSERT_TRUE(ReadConfiguration());
    std::vector<CDeviceObject*> panels;
    Frame().GetDeviceHelper().CollectRelatedObjects(Transmitter(), kDeviceKindPkp, panels);
    ASSERT_EQ(panels.size(), 1u) << "the answer made the panel";
    CDeviceObject* panel = panels.front();
    EXPECT_EQ(panel->GetTypeId(), kPanelType);

    Click(ItemOf(panel->GetObjectId()));
    QWidget* page = ShownPage("CFrame_Configuration");
    ASSERT_NE(page, nullptr);
    QTableWidget* loops = LoopTable(page);
    ASSERT_NE(loops, nullptr);
    ASSERT_GE(loops->rowCount(), 2);
    EXPECT_EQ(loops->item(0, kLoopType)->text(), "Охранный");
    EXPECT_EQ(loops->item(1, kLoopType)->text(), "Пожарный");
    EXPECT_EQ(loops->item(1, kLoopStrategy)->text(), "Тепловой");

    // The user takes "Задержка" off loop 1: bits 1 and 5 (34) become bit 5 (32).
    ToggleLoopFlags(loops, 0, {kFlagDelay});
    std::string edited;
    ASSERT_TRUE(panel->GetParameterValue(259, edited));
    EXPECT_EQ(edited, "0;32;0;;");
    ASSERT_TRUE(WriteConfiguration());
    EXPECT_TRUE(Boxes().empty());

    const Blocks received = ReceivedBlocks(kPanelAddress, held);
    ASSERT_EQ(received.size(), held.size()) << "every write command of the panel";
    ExpectOnlyChanged(held, received, kLoopsRead);
    frame_.reset();
    CPluginBench bench;
    // The block carries no fire strategy for a security loop.
    EXPECT_EQ(bench.ParameterAfterRead(kPanelType, kLoopsRead, received.at(kLoopsRead), 259),
              "0;32;;;");
    EXPECT_EQ(bench.ParameterAfterRead(kPanelType, kLoopsRead, received.at(kLoopsRead), 260),
              "1;2;;;");
}

// ---- Addresses of a stored transmitter ----

TEST_F(PagesThroughProgram, StoredAddressesReachTheDeviceAsTheAddressConversionReadsThem) {
    // A store of an earlier installation: an address in the short form a.b, and the all-ones
    // address, which "SPI.LMR.01" sends as 0 like every text that does not convert.
    ASSERT_NO_FATAL_FAILURE(StartWith("SPI.LMR.01", devsim::DeviceScenario{},
                                      {{"257", "1"}, {"513", "10.1"}, {"514", "255.255.255.255"}}));
    ASSERT_TRUE(WriteConfiguration());
    EXPECT_TRUE(Boxes().empty());
    const std::vector<uint8_t> block = ReceivedBlock(0, 15);
    ASSERT_EQ(block.size(), 143u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 3, block.begin() + 11),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00}));
}

// ---- The partition's key base ----

constexpr const char* kKeyTransmitterType = "SPI.Irvak.R6.03";
constexpr const char* kKeyPanelType = "PKP.Irvak.R6.03";
constexpr const char* kKeyPartitionType = "PAR.Irvak.R6.03";
constexpr int32_t kKeyBaseWrite = 129;

// Shows a tab of the page host that holds the page of that class.
void ShowTabOf(QWidget* anyPage, const char* pageClass) {
    auto* page = anyPage->window()->findChild<QWidget*>(pageClass);
    ASSERT_NE(page, nullptr) << pageClass;
    QTabWidget* tabs = nullptr;
    for (QWidget* up = page->parentWidget(); up != nullptr && tabs == nullptr;
         up = up->parentWidget()) {
        tabs = qobject_cast<QTabWidget*>(up);
    }
    ASSERT_NE(tabs, nullptr);
    const int index = tabs->indexOf(page);
    ASSERT_GE(index, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    ASSERT_TRUE(page->isVisible());
}

TEST_F(PagesThroughProgram, AnImportedKeyBaseReachesTheDeviceWithUnreadableKeysAsEmptySlots) {
    Blocks panelHeld;
    Blocks partitionHeld;
    int model = -1;
    {
        CPluginBench bench;
        panelHeld = bench.HeldBlocks(kKeyPanelType, "");
        partitionHeld = bench.HeldBlocks(kKeyPartitionType, "");
        model = bench.ModelOf(kKeyPanelType);
    }
    devsim::DeviceScenario scenario;
    scenario.children[kPanelAddress] = devsim::ChildDevice{model, {2, 0, 'B', 1}};
    scenario.blocks[{0, 28}] = {kPanelAddress, 0, 1, static_cast<uint8_t>(model)};
    for (const Blocks* held : {&panelHeld, &partitionHeld}) {
        for (const auto& [readCode, block] : *held) {
            ASSERT_EQ(scenario.blocks.count({kPanelAddress, readCode}), 0u) << readCode;
            scenario.blocks[{kPanelAddress, readCode}] = block;
        }
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(kKeyTransmitterType, scenario));
    Click(ItemOf(kTransmitterObject));
    ASSERT_TRUE(ReadConfiguration());
    std::vector<CDeviceObject*> partitions;
    Frame().GetDeviceHelper().CollectRelatedObjects(Transmitter(), kDeviceKindPar, partitions);
    ASSERT_EQ(partitions.size(), 1u) << "the answer made the partition";
    EXPECT_EQ(partitions.front()->GetTypeId(), kKeyPartitionType);

    // Valid keys, one whose key is no hexadecimal text and one whose CRC is wrong, which the
    // page would have refused as typed.
    const std::string file =
        "7566554433221101;Иванов\r\n12X4;Петров\r\n7466554433221101;Сидоров\r\n"
        "2B000000C3B2A101;\r\n";
    const std::string path = temp_.Write("keys.txt", file);
    Click(ItemOf(partitions.front()->GetObjectId()));
    QWidget* page = ShownPage("CFrame_Configuration");
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowTabOf(page, "CFrame_Access"));
    QWidget* keys = ShownPage("CFrame_Access");
    ASSERT_NE(keys, nullptr);
    uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
        files.selectFile(QString::fromStdString(path));
        static_cast<QDialog&>(files).accept();
    });
    QString notice;
    uitest::WhenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        notice = box.text();
        box.accept();
    });
    QTest::mouseClick(uitest::Find<QPushButton>(keys, "id1009"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isEmpty(); }, testsupport::kWaitLimitMs));
    EXPECT_TRUE(notice.endsWith(": 2, 3.")) << notice.toStdString();
    std::string stored;
    ASSERT_TRUE(partitions.front()->GetParameterValue(514, stored));
    EXPECT_EQ(stored, "12X4;Петров") << "kept as text";

    ASSERT_TRUE(WriteConfiguration());
    EXPECT_TRUE(Boxes().empty());
    std::vector<uint8_t> expected(280, 0);
    const std::vector<uint8_t> entries = {
        0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x75,  // entry 1, bytes reversed
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // entry 2: an empty slot
        0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x74,  // entry 3 as it stands
        0x01, 0xA1, 0xB2, 0xC3, 0x00, 0x00, 0x00, 0x2B,  // entry 4
    };
    expected[0] = 0xAA;
    std::copy(entries.begin(), entries.end(), expected.begin() + 8);
    EXPECT_EQ(ReceivedBlock(kPanelAddress, kKeyBaseWrite), expected);
}

// ---- The connection password ----

// One transmitter of each command set, with a password longer than the eight characters the
// device takes and one shorter.
struct PasswordCase {
    const char* transmitterType;
    int32_t passwordWrite;
    const char* password;
};

void PrintTo(const PasswordCase& c, std::ostream* out) {
    *out << c.transmitterType;
}

class NewPasswordThroughProgram : public PagesThroughProgram,
                                  public testing::WithParamInterface<PasswordCase> {};

// The transmitter takes the new password: the next job authenticates with it and reads the
// whole base, and a job with the old password no longer gets an answer.
TEST_P(NewPasswordThroughProgram, TheNextJobsOpenWithTheNewPasswordOnly) {
    const PasswordCase& c = GetParam();
    Blocks held;
    {
        CPluginBench bench;
        held = bench.HeldBlocks(c.transmitterType, "");
    }
    devsim::DeviceScenario scenario;
    for (const auto& [readCode, block] : held) {
        scenario.blocks[{0, readCode}] = block;
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(c.transmitterType, scenario));

    uitest::TypeNewPasswordWhenAsked(QString::fromUtf8(c.password));
    std::vector<std::string> rows;
    EXPECT_TRUE(Execute({{kTransmitterObject, c.passwordWrite, 0}}, &rows));
    uitest::ExpectAllOk(rows, "Запись пароля на связь");
    EXPECT_EQ(Transmitter()->GetPassword(), c.password);

    EXPECT_TRUE(ReadConfiguration(&rows));
    uitest::ExpectAllOk(rows, "Прочитать базу");
    EXPECT_GT(rows.size(), held.size()) << "the configuration and every read of the transmitter";

    // A store that still holds the old password.
    ASSERT_TRUE(Transmitter()->ImportConfig(std::string("Password=") + kPassword + "\r\n"));
    // The device stays silent to the old password: two tries wait it out.
    Frame().GetDeviceHelper().GetNetChannel().SetTimings(ChannelTimings{2});
    const int rejected = simulator_->GetEngine().GetRejectedCount();
    EXPECT_FALSE(Execute({{kTransmitterObject, 28, 0}}, &rows));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Открытие соединения (Соединение через канал TCP/IP) ...| - ОШИБКА: Нет "
                        "ответа на запрос",
                        "Закрытие соединения ...| - OK"}));
    EXPECT_GT(simulator_->GetEngine().GetRejectedCount(), rejected);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(EachCommandSet, NewPasswordThroughProgram,
                         testing::Values(PasswordCase{"SPI.Irvak.R6.03", 141, "Пароль1234"},
                                         PasswordCase{"SPI.Irvak.R6", 13, "4455"}),
                         [](const testing::TestParamInfo<PasswordCase>& info) {
                             return "Command" + std::to_string(info.param.passwordWrite);
                         });

}  // namespace
