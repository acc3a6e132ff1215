/*
 * Helpers of the fixture that drives the real window over the demo. SetUp starts the demo's
 * simulators and data folder, then restarts the window on them. The lookups go from a DeviceID to
 * its device object and tree item. The page helpers click an item, then a tab, then a notification
 * channel, and read the lines shown after each click. UseChannel moves jobs onto the station
 * server by logging in through the connection dialog. DescribeSubtree and DemoParameters turn the
 * tree and the stored parameters into text that the tests compare.
 */
#include "DemoTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "ProgressDialogs.h"
#include "ShownLines.h"
#include "base/CodeTables.h"
#include "base/TextHelpers.h"
#include "ui/ConnectDlg.h"
#include "ui/DeviceMenu.h"
#include "ui/InsertCommandDlg.h"

namespace uitest {

namespace {

// The first parameter id of a partition's key base.
constexpr int32_t kFirstKeyEntry = 513;

}  // namespace

void DemoTest::SetUp() {
    MenuTest::SetUp();
    pluginFolder_ = IRVAK_PLUGIN_DIR;
    std::string error;
    // If "ready" does not arrive within the set-up's limit, the test fails with the shell's
    // output. Restart comes after it so the window opens on the folder just written.
    ASSERT_TRUE(demo_.Start(IRVAK_SOURCE_DIR, IRVAK_BUILD_DIR, DataFolder(), error)) << error;
    Restart();
    Frame().GetDeviceMenu().SetJobRunner(nullptr);
}

CDeviceObject* DemoTest::Transmitter(int32_t deviceId) {
    return Helper().FindObjectByDeviceID(deviceId);
}

// Yields null when no object has that DeviceID, so callers can assert on it before choosing a job.
QTreeWidgetItem* DemoTest::TransmitterItem(int32_t deviceId) {
    CDeviceObject* transmitter = Transmitter(deviceId);
    return transmitter != nullptr ? ItemOf(transmitter->GetObjectId()) : nullptr;
}

QTreeWidgetItem* DemoTest::ItemOfDevice(int kind, int32_t address, int32_t deviceId) {
    // Searches in the order of ItemsBelow, so the first match at any depth wins and items without
    // an object are skipped. For example, kind PKP at address 1 below 1234 finds the master panel
    // inside partition 1.
    for (QTreeWidgetItem* item : ItemsBelow(TransmitterItem(deviceId))) {
        CDeviceObject* object = Tree()->GetItemObject(item);
        if (object != nullptr && object->GetKind() == kind && object->GetAddress() == address) {
            return item;
        }
    }
    ADD_FAILURE() << "no device of kind " << kind << " at " << address << " below " << deviceId;
    return nullptr;
}

// Depth-first: each child comes before its own subtree, so "PAR 1 [PKP 1, PKP 2]" yields PAR 1,
// PKP 1, PKP 2. A null item yields an empty list.
std::vector<QTreeWidgetItem*> DemoTest::ItemsBelow(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> items;
    for (int n = 0; item != nullptr && n < item->childCount(); ++n) {
        items.push_back(item->child(n));
        const std::vector<QTreeWidgetItem*> below = ItemsBelow(item->child(n));
        items.insert(items.end(), below.begin(), below.end());
    }
    return items;
}

bool DemoTest::UseChannel(DemoChannel channel) {
    // The TCP channel is the demo's own, so nothing has to change.
    if (channel == DemoChannel::kTcp) {
        return true;
    }
    bool shown = false;
    // The handler is set before the action is triggered because the dialog opens during the
    // trigger. It is answered as a user would: password typed, then Return.
    WhenDialogOpens<CConnectDlg>([&shown](CConnectDlg& dialog) {
        shown = true;
        auto* password = Find<QLineEdit>(&dialog, "id1015");
        TypeText(password, CDemoSetUp::kStationPassword);
        Press(password, Qt::Key_Return);
    });
    Frame().GetAction(CMainFrame::kCmdServerConnect)->trigger();
    EXPECT_TRUE(shown) << "no connection dialog";
    // A refused login shows up only as no connection, so the text of the last message box, if any,
    // goes into the failure.
    if (!Frame().GetStationConnection().IsConnected()) {
        ADD_FAILURE() << "the demo's station server did not take the login"
                      << (Boxes().empty() ? std::string()
                                          : ": " + Boxes().back().text.toStdString());
        return false;
    }
    // The config's Channel is switched only once the connection holds, so jobs after this go
    // through the server.
    Helper().GetConfig().SetValue(CDeviceHelper::kMainSection, "Channel", "Channel.Lan");
    return true;
}

std::string DemoTest::DescribeSubtree(const QTreeWidgetItem* item) const {
    std::string text;
    for (int n = 0; item != nullptr && n < item->childCount(); ++n) {
        const QTreeWidgetItem* child = item->child(n);
        CDeviceObject* object = Tree()->GetItemObject(child);
        if (object == nullptr) {
            continue;
        }
        // Siblings are joined by ", ", a master panel gets "*", and brackets appear only around
        // children that exist. For example, partition 1 of 1234 gives "PAR.Irvak.R6 1
        // [PKP.Irvak.R6 1*, PKP.Irvak.R6 2]".
        text += (text.empty() ? "" : ", ") + object->GetTypeId() + " " +
                std::to_string(object->GetAddress()) +
                ((object->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0 ? "*" : "");
        if (child->childCount() > 0) {
            text += " [" + DescribeSubtree(child) + "]";
        }
    }
    return text;
}

std::vector<std::string> DemoTest::RunEveryCommandOf(QTreeWidgetItem* item) {
    int offered = 0;
    WhenDialogOpens<CInsertCommandDlg>([&offered](CInsertCommandDlg& dialog) {
        auto* list = Find<QTreeWidget>(&dialog, "id1005");
        offered = list->topLevelItemCount();
        list->setFocus();
        // Starting from Home, each Space ticks a row and Down moves to the next, so all offered
        // rows are ticked. Return then runs them with the execute box expected on.
        Press(list, Qt::Key_Home);
        for (int n = 0; n < offered; ++n) {
            Press(list, Qt::Key_Space);
            Press(list, Qt::Key_Down);
        }
        EXPECT_TRUE(Find<QCheckBox>(&dialog, "id1006")->isChecked());
        Press(list, Qt::Key_Return);
    });
    std::vector<std::string> rows = ChooseJob(item, CDeviceMenu::kCmdAddCommands);
    // If the dialog never opened, offered stays 0 and this fails.
    EXPECT_GT(offered, 0);
    return rows;
}

QTabWidget* DemoTest::ShowPages(QTreeWidgetItem* item) {
    Click(item);
    CDeviceObject* object = Tree()->GetItemObject(item);
    // The tabs are looked for under the object's page host, so an item with no object or no host
    // gives null and a failure.
    auto* host = object != nullptr ? static_cast<QWidget*>(object->GetPageHost()) : nullptr;
    auto* tabs = host != nullptr ? host->findChild<QTabWidget*>() : nullptr;
    EXPECT_TRUE(tabs != nullptr && tabs->isVisible()) << "no pages shown";
    return tabs;
}

QStringList DemoTest::ShownOnTab(QTabWidget* tabs, const QString& caption) {
    for (int n = 0; tabs != nullptr && n < tabs->count(); ++n) {
        if (tabs->tabText(n) == caption) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(n).center());
            // Processing events lets the tab switch take effect before its lines are read.
            QApplication::processEvents();
            return ShownLines(tabs->widget(n));
        }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString();
    return {};
}

QStringList DemoTest::ShownOnChannel(QTabWidget* tabs, const QString& channel) {
    // The channel has to match exactly one row of the list on the current tab. That is why
    // ExpectPagesShow opens the tab first.
    auto* channels = tabs != nullptr ? Find<QTreeWidget>(tabs->currentWidget(), "id1004") : nullptr;
    const QList<QTreeWidgetItem*> found = channels != nullptr
                                              ? channels->findItems(channel, Qt::MatchExactly)
                                              : QList<QTreeWidgetItem*>{};
    if (found.size() != 1) {
        ADD_FAILURE() << "no channel " << channel.toStdString();
        return {};
    }
    QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                      channels->visualItemRect(found.front()).center());
    QApplication::processEvents();
    return ShownLines(tabs->currentWidget());
}

void DemoTest::ExpectPagesShow(int32_t deviceId, const std::vector<DemoPage>& pages) {
    for (const DemoPage& page : pages) {
        const std::string where =
            std::to_string(page.kind) + " " + std::to_string(page.address) + " " + page.tab +
            (page.channel != nullptr ? std::string(" ") + page.channel : std::string());
        // For kind SPI the transmitter's own item is used and the page's address is ignored.
        QTreeWidgetItem* item = page.kind == kDeviceKindSpi
                                    ? TransmitterItem(deviceId)
                                    : ItemOfDevice(page.kind, page.address, deviceId);
        ASSERT_NE(item, nullptr) << where;
        QTabWidget* tabs = ShowPages(item);
        ASSERT_NE(tabs, nullptr) << where;
        // This runs even when a channel is given, since it opens the tab whose list holds the
        // channels.
        QStringList shown = ShownOnTab(tabs, page.tab);
        if (page.channel != nullptr) {
            shown = ShownOnChannel(tabs, page.channel);
        }
        for (const QString& line : page.lines) {
            // Lines are matched by membership, so order and extra lines don't matter. A repeated
            // text such as "Телефон 1 | …" is satisfied by any one shown line.
            EXPECT_TRUE(shown.contains(line))
                << where << ": no line \"" << line.toStdString() << "\" in\n"
                << shown.join("\n").toStdString();
        }
    }
}

std::map<std::string, std::string> DemoTest::DemoParameters(int32_t deviceId) {
    std::map<std::string, std::string> parameters;
    // The transmitter comes first, then whatever CollectRelatedObjects appends. Entries are keyed
    // by type id and address.
    std::vector<CDeviceObject*> objects{Transmitter(deviceId)};
    Helper().CollectRelatedObjects(Transmitter(deviceId), -1, objects);
    for (CDeviceObject* object : objects) {
        std::string text;
        EXPECT_TRUE(object->GetAllParameters(text));
        std::string kept = "Name=" + object->GetName() + "\n";
        for (const std::string& line : SplitText(text, "\r\n")) {
            // A key slot that a read found empty holds ";": no key and no owner, as the empty
            // text of a slot never filled.
            const bool emptyKey = object->GetKind() == kDeviceKindPar &&
                                  LeadingInt(line) >= kFirstKeyEntry && line.ends_with("=;");
            // Partition lines from id 513 on that end in "=;" lose the ";", so "516=;" becomes
            // "516=". This makes a key slot read as empty equal a slot never filled.
            kept += (emptyKey ? line.substr(0, line.size() - 1) : line) + "\n";
        }
        parameters[object->GetTypeId() + " " + std::to_string(object->GetAddress())] = kept;
    }
    return parameters;
}

// For example, DeviceID 3 over the station server gives "Transmitter3ThroughTheStationServer".
std::string DemoEveryTransmitterTest::Name(const testing::TestParamInfo<ParamType>& info) {
    return "Transmitter" + std::to_string(std::get<0>(info.param).deviceId) +
           (std::get<1>(info.param) == DemoChannel::kTcp ? "OverTcp" : "ThroughTheStationServer");
}

}  // namespace uitest
