// The demo's transmitters as a screen reader finds them once the program is connected to the
// demo's station server: each server state that an icon shows is also told in words.
#include <QAccessible>
#include <QTest>
#include <map>

#include "DemoTest.h"
#include "WaitLimit.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"

namespace {

using uitest::DemoTest;

// The accessible description of every item of the tree, by the item's name.
std::map<QString, QString> Descriptions(QWidget* tree) {
    std::map<QString, QString> descriptions;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree);
    for (int n = 0; view != nullptr && n < view->childCount(); ++n) {
        QAccessibleInterface* item = view->child(n);
        if (item != nullptr && item->role() == QAccessible::TreeItem) {
            descriptions[item->text(QAccessible::Name)] = item->text(QAccessible::Description);
        }
    }
    return descriptions;
}

TEST_F(DemoTest, EachServerStateOfTheTreeIsToldInWords) {
    // 1234 is unknown to the station server (state 0), "Склад" known to it (1), "Офис" in alarm
    // there (2).
    const std::map<QString, QString> connected = {
        {"Демонстрационный СПИ [1234]", ""},
        {"Склад [1]", "Известен серверу ПЦН"},
        {"Офис [3]", "Тревога на сервере ПЦН"},
    };
    std::map<QString, QString> disconnected = connected;
    for (auto& [name, description] : disconnected) {
        description.clear();
    }
    auto shown = [this](const std::map<QString, QString>& expected) {
        std::map<QString, QString> all = Descriptions(Tree());
        std::map<QString, QString> roots;
        for (const auto& [name, description] : expected) {
            roots[name] = all.count(name) != 0 ? all[name] : "(no item)";
        }
        return roots;
    };
    EXPECT_EQ(shown(disconnected), disconnected);

    ASSERT_TRUE(UseChannel(uitest::DemoChannel::kStation));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown(connected) == connected; }, testsupport::kWaitLimitMs));
    EXPECT_EQ(shown(connected), connected);
    // The words tell what the icons show: the transmitter's image in states 0, 1 and 2.
    EXPECT_EQ(CDeviceTree::GetItemImage(TransmitterItem(1234)), 0);
    EXPECT_EQ(CDeviceTree::GetItemImage(TransmitterItem(1)), 1);
    EXPECT_EQ(CDeviceTree::GetItemImage(TransmitterItem(3)), 2);

    Frame().GetAction(CMainFrame::kCmdServerDisconnect)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(disconnected) == disconnected; },
                                testsupport::kWaitLimitMs));
    EXPECT_EQ(shown(disconnected), disconnected);
}

}  // namespace
