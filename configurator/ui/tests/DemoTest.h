#pragma once

#include <QStringList>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DemoSetUp.h"
#include "MenuTest.h"

class QTabWidget;

namespace uitest {

// The real window on the demo of `scripts/run.sh --demo`: its folder and simulators made by the
// same script functions and data files, the delivered plug-ins, real jobs.
class DemoTest : public MenuTest {
protected:
    // The demo's simulated transmitter.
    static constexpr int32_t kDemoDeviceId = 1234;
    // The demo's tree below it: the control-group bus, partition 1 with the master panel 1 and
    // the panel 2, the Ethernet module at 5 (as DescribeSubtree shows it).
    static constexpr const char* kDemoTree =
        "BUS.CONTROL 0, PAR.Irvak.R6 1 [PKP.Irvak.R6 1*, PKP.Irvak.R6 2], EXT.ETHERNET 5";

    void SetUp() override;

    CDeviceObject* Transmitter();
    QTreeWidgetItem* TransmitterItem();
    // The first item below the transmitter of that kind and address; fails the test when none.
    QTreeWidgetItem* ItemOfDevice(int kind, int32_t address);
    // The subtree below an item as "type id address" texts, a master panel marked "*", the
    // items below an item in brackets.
    std::string DescribeSubtree(const QTreeWidgetItem* item) const;

    // Chooses a job command of an item's menu and returns the rows of the job's progress dialog
    // once the job has ended, as "process|result".
    std::vector<std::string> RunJob(QTreeWidgetItem* item, int command);
    // "Добавить команду" with every offered command ticked by keyboard and "Выполнить выбранные
    // команды" left on; the rows of the job.
    std::vector<std::string> RunEveryCommandOf(QTreeWidgetItem* item);

    // The tabs of the pages shown for an item, after a click on it.
    QTabWidget* ShowPages(QTreeWidgetItem* item);
    // What the tab of that caption shows once a click on it has opened it.
    static QStringList ShownOnTab(QTabWidget* tabs, const QString& caption);

    // The parameters of the transmitter and of each device below it, by type id and address; of
    // a key entry only the key, since a partition that a read makes anew keeps no owner.
    std::map<std::string, std::string> DemoParameters();

    // The simulators stop when the fixture goes, after TearDown has closed the window.
    CDemoSetUp demo_;
};

// Every row of a job: its line and " - OK", no failure and no warning.
void ExpectAllOk(const std::vector<std::string>& rows, const std::string& what);

}  // namespace uitest
