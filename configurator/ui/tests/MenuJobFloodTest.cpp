// "Записать базу" on a transmitter with thousands of control panels, none of which answers its
// type check: the failures come far faster than the "Выполнение команд" dialog shows them. The
// real main window (offscreen), its menu, the job set-up and the dialog, against the transmitter
// simulator over TCP on 127.0.0.1.
#include <algorithm>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "MenuTest.h"
#include "TcpDeviceSimulator.h"
#include "ui/DeviceMenu.h"
#include "ui/ProcessCommandDlg.h"

namespace {

constexpr int kTransmitterId = 1;
constexpr int kPartitionId = 2;
constexpr int kFirstPanelId = 3;
constexpr int kPanels = 2000;
// The simulated transmitter knows devices at a few addresses; these are none of them.
constexpr int kFirstPanelAddress = 10;
constexpr int kPanelAddresses = 200;
const std::string kTypeCheck = "Проверка типа, устройство: ";
const std::string kAddress = ", адрес: ";
const std::string kFailure = "| - ОШИБКА: ";

class MenuJobFloodTest : public uitest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::string error;
        ASSERT_TRUE(simulator_.Start(0, error)) << error;
        StartJobsOverNet(simulator_.GetPort(), StoreItems());
    }
    void TearDown() override {
        MenuTest::TearDown();
        simulator_.Stop();
    }

    // The transmitter, its partition 0 and the panels "Панель 1" to "Панель <kPanels>" in it,
    // the first of them the partition's master.
    static std::string StoreItems() {
        auto identity = [](int deviceId, int pid, int address, int flags, const std::string& name) {
            return std::vector<std::pair<std::string, std::string>>{
                {"Name", name},
                {"DeviceID", std::to_string(deviceId)},
                {"PID", std::to_string(pid)},
                {"Address", std::to_string(address)},
                {"Partition", "0"},
                {"DeviceFlags", std::to_string(flags)},
                {"Password", "85207"}};
        };
        std::string items = devicetest::ListItemText(kTransmitterId, "SPI.TEST.01",
                                                     identity(jobtest::kDeviceId, -1, 0, 0, "СПИ"));
        items += devicetest::ListItemText(kPartitionId, "PAR.TEST.01",
                                          identity(-1, jobtest::kDeviceId, 0, 0, "Раздел"));
        for (int n = 0; n < kPanels; ++n) {
            items += devicetest::ListItemText(
                kFirstPanelId + n, "PKP.TEST.01",
                identity(-1, jobtest::kDeviceId, kFirstPanelAddress + n % kPanelAddresses,
                         n == 0 ? 1 : 0, "Панель " + std::to_string(n + 1)));
        }
        return items;
    }

    // The addresses the type checks went to, in order.
    std::vector<int> TypeChecksSent() {
        std::vector<int> addresses;
        for (const devsim::SimRequest& request : simulator_.GetEngine().GetRequests()) {
            if (request.kind == 9 && request.code == 14 && request.address != 0) {
                addresses.push_back(request.address);
            }
        }
        return addresses;
    }

    devsim::CTcpDeviceSimulator simulator_{jobtest::MakeScenario()};
};

// Every failed type check is shown on the row of its own line, in the order the checks were
// sent; nothing is left out, counted in its place or shown without its line.
TEST_F(MenuJobFloodTest, EveryFailedTypeCheckReachesTheDialogOnItsLine) {
    const std::vector<std::string> rows =
        ChooseJob(ItemOf(kTransmitterId), CDeviceMenu::kCmdWriteBase);

    const std::vector<int> sent = TypeChecksSent();
    ASSERT_GE(sent.size(), static_cast<size_t>(kPanels));
    // The address of each check's line, for each row that shows a failed check; the lines shown
    // without a failure and the failures shown without a line.
    std::vector<int> shown;
    size_t linesAlone = 0;
    size_t failuresAlone = 0;
    for (const std::string& row : rows) {
        const size_t bar = row.find(kFailure);
        if (!row.starts_with(kTypeCheck)) {
            failuresAlone += bar != std::string::npos ? 1 : 0;
            continue;
        }
        if (bar == std::string::npos) {
            ++linesAlone;
            continue;
        }
        // "Проверка типа, устройство: <type>, адрес: <address>| - ОШИБКА: <reason>"
        const size_t address = row.rfind(kAddress, bar);
        ASSERT_NE(address, std::string::npos) << row;
        shown.push_back(std::stoi(row.substr(address + kAddress.size())));
    }
    // The figures: failures the job sent against failures the dialog shows.
    RecordProperty("failed_checks_sent", static_cast<int>(sent.size()));
    RecordProperty("failed_checks_shown", static_cast<int>(shown.size()));
    EXPECT_TRUE(shown.size() == sent.size() && linesAlone == 0 && failuresAlone == 0)
        << "failed type checks sent: " << sent.size() << ", shown with their line: " << shown.size()
        << ", lines shown without their failure: " << linesAlone
        << ", failures shown without their line: " << failuresAlone << ", rows: " << rows.size();
    const auto [shownAt, sentAt] = std::ranges::mismatch(shown, sent);
    EXPECT_TRUE(shownAt == shown.end() && sentAt == sent.end())
        << "the shown checks part from the checks sent at check " << shownAt - shown.begin() + 1;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Открытие соединения (Соединение через канал TCP/IP) ...| - OK");
    EXPECT_EQ(rows.back(), "Закрытие соединения ...| - OK");
    EXPECT_LE(rows.size(), static_cast<size_t>(CProcessCommandDlg::kMaxRows));
    frame_.reset();
}

}  // namespace
