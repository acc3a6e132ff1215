#pragma once

#include <QStringList>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DemoSetUp.h"
#include "MenuTest.h"
#include "ProgressDialogs.h"

class QTabWidget;

namespace uitest {

// One simulated transmitter of the demo (scripts/demo/transmitter-<DeviceID>.ini).
struct DemoTransmitter {
    int32_t deviceId;
    // The tree below it, as DescribeSubtree shows it.
    const char* tree;
};

// Every transmitter of the demo's tree.
inline constexpr DemoTransmitter kDemoTransmitters[] = {
    // "Склад": partition 0 with its master panel 0, the transmitter's own board.
    {1, "PAR.Irvak.L3.02 0 [PKP.Irvak.L3.02 0*]"},
    // "Офис": partition 1 with the master panel 1 and the panel 2, partition 2 with the master
    // panel 3, the Ethernet and telephone-line module LN-01 at the transmitter's own address 0.
    {3,
     "PAR.Irvak.R6.03 1 [PKP.Irvak.R6.03 1*, PKP.Irvak.R6.03 2], PAR.Irvak.R6.03 2 "
     "[PKP.Irvak.R6.03 3*], EXT.LN.01 0"},
    // "Демонстрационный СПИ": the control-group bus, partition 1 with the master panel 1 and the
    // panel 2, the Ethernet module at 5.
    {1234, "BUS.CONTROL 0, PAR.Irvak.R6 1 [PKP.Irvak.R6 1*, PKP.Irvak.R6 2], EXT.ETHERNET 5"},
};

// What one page of a demo device shows: the transmitter (kind SPI) or the device of that kind
// and address behind it, the page's tab, the notification channel chosen first in the page's
// list (none: the tab as it opens) and lines it shows (a check-box row as "[x] text").
struct DemoPage {
    int kind;
    int32_t address;
    const char* tab;
    const char* channel;
    QStringList lines;
};

// How a demo test reaches the devices: the demo's own TCP/IP channel, or the channel through
// the station server after "Подключиться к серверу ПЦН".
enum class DemoChannel { kTcp, kStation };

// The real window on the demo of `scripts/run.sh --demo`: its folder and simulators made by the
// same script functions and data files, the delivered plug-ins, real jobs.
class DemoTest : public MenuTest {
protected:
    // The demo transmitter with a whole set of devices behind it, which the tests of single
    // commands use.
    static constexpr int32_t kDemoDeviceId = 1234;
    static constexpr const char* kDemoTree = kDemoTransmitters[2].tree;

    void SetUp() override;

    CDeviceObject* Transmitter(int32_t deviceId = kDemoDeviceId);
    QTreeWidgetItem* TransmitterItem(int32_t deviceId = kDemoDeviceId);
    // The first item below the transmitter of that kind and address; fails the test when none.
    QTreeWidgetItem* ItemOfDevice(int kind, int32_t address, int32_t deviceId = kDemoDeviceId);
    // Every item below a transmitter's item, in tree order.
    std::vector<QTreeWidgetItem*> ItemsBelow(QTreeWidgetItem* item);

    // Makes the jobs go through that channel: for the station server, "Подключиться к серверу
    // ПЦН" with the demo's login typed into its dialog as a user would, then the server's
    // channel chosen for the jobs. False (with a test failure) when the login failed.
    bool UseChannel(DemoChannel channel);
    // The subtree below an item as "type id address" texts, a master panel marked "*", the
    // items below an item in brackets.
    std::string DescribeSubtree(const QTreeWidgetItem* item) const;

    // "Добавить команду" with every offered command ticked by keyboard and "Выполнить выбранные
    // команды" left on; the rows of the job.
    std::vector<std::string> RunEveryCommandOf(QTreeWidgetItem* item);

    // The tabs of the pages shown for an item, after a click on it.
    QTabWidget* ShowPages(QTreeWidgetItem* item);
    // What the tab of that caption shows once a click on it has opened it.
    static QStringList ShownOnTab(QTabWidget* tabs, const QString& caption);
    // What a notification page shows once a click has chosen that channel in its list.
    static QStringList ShownOnChannel(QTabWidget* tabs, const QString& channel);
    // Expects every line of each page among what the page shows, the devices being those of
    // the transmitter's tree.
    void ExpectPagesShow(int32_t deviceId, const std::vector<DemoPage>& pages);

    // The name and parameters of the transmitter and of each device below it, by type id and
    // address.
    std::map<std::string, std::string> DemoParameters(int32_t deviceId = kDemoDeviceId);

    // The simulators stop when the fixture goes, after TearDown has closed the window.
    CDemoSetUp demo_;
};

// A demo test run on every transmitter of the demo over both channels.
class DemoEveryTransmitterTest
    : public DemoTest,
      public testing::WithParamInterface<std::tuple<DemoTransmitter, DemoChannel>> {
public:
    static auto EveryTransmitterOverBothChannels() {
        return testing::Combine(testing::ValuesIn(kDemoTransmitters),
                                testing::Values(DemoChannel::kTcp, DemoChannel::kStation));
    }
    // "Transmitter1234OverTcp" and the like.
    static std::string Name(const testing::TestParamInfo<ParamType>& info);
};

}  // namespace uitest
