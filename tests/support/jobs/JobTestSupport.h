#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceEngine.h"
#include "DeviceTestSupport.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "WaitLimit.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/XmlHelper.h"
#include "jobs/DeviceJobs.h"
#include "jobs/HeadlessUserInterface.h"

// Header only, for the job suites: the real core (device helper, plug-in host with the test
// plug-ins, connector, channels) against the transmitter simulator, in a temporary data folder.
namespace jobtest {

// The simulated transmitter: DeviceID 1234, password "85207", address 0.
inline constexpr int32_t kDeviceId = 1234;
// Model numbers of the test plug-ins.
inline constexpr int kTransmitterModel = 0x60;
inline constexpr int kPanelModel = 0x61;
inline constexpr int kModuleModel = 0x62;
inline constexpr int kFlaggedModuleModel = 1000;

// Addresses of the devices of the usual tree: two control panels, two extension modules with a
// list and one without.
inline constexpr int kMasterPanel = 2;
inline constexpr int kSecondPanel = 3;
inline constexpr int kListModule = 100;
inline constexpr int kEmptyModule = 101;
inline constexpr int kFlaggedModule = 50;

// A transmitter of the test plug-ins' family with devices at the usual addresses.
inline devsim::DeviceScenario MakeScenario() {
    devsim::DeviceScenario scenario;
    scenario.model = kTransmitterModel;
    for (int address : {kMasterPanel, kSecondPanel}) {
        scenario.children[address] = devsim::ChildDevice{kPanelModel, {2, 0, 'B', 1}};
    }
    for (int address : {kListModule, kEmptyModule, kFlaggedModule}) {
        scenario.children[address] = devsim::ChildDevice{kModuleModel, {}};
    }
    return scenario;
}

// The simulated transmitter of the read-configuration job: the usual devices, a 28 answer of a
// master panel and a second panel of partition 1, and the blocks its follow-up list reads.
inline std::shared_ptr<devsim::CDeviceEngine> MakeConfigurationEngine() {
    devsim::DeviceScenario scenario = MakeScenario();
    scenario.blocks[{kMasterPanel, 6}] = {0x2D, 0, 1, 0};
    scenario.blocks[{kMasterPanel, 2}] = {5, 0, 2, 0};
    scenario.blocks[{kSecondPanel, 2}] = {6, 0, 1, 0};
    scenario.blocks[{0, 16}] = {7, 0, 0, 0, 0x1E, 0, 0, 0};
    auto engine = std::make_shared<devsim::CDeviceEngine>(scenario);
    engine->SetCommandHandler(28, [](const devsim::SimRequest&) {
        return devsim::SimAnswer{0, {2, 1, 1, 0x61, 3, 1, 0, 0x61}};
    });
    return engine;
}

inline std::vector<uint8_t> PatternBytes(size_t count, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

inline std::string HexText(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// A device's side of the block transfer: 85 writes pieces of a block that 83 then commits, 84
// announces the length of the block to read and 86 reads its pieces.
class CBlockTransferDevice {
public:
    void Install(devsim::CDeviceEngine& engine) {
        using devsim::SimAnswer;
        using devsim::SimRequest;
        engine.SetCommandHandler(85, [this](const SimRequest& request) {
            std::lock_guard lock(lock_);
            const auto& data = request.data;
            if (data.size() < 4) {
                return SimAnswer{12, {}};
            }
            const size_t offset = data[0] | data[1] << 8;
            const size_t length = data[2] | data[3] << 8;
            auto& block = pending_[request.address];
            block.resize(std::max(block.size(), offset + length));
            std::copy(data.begin() + 4, data.begin() + 4 + static_cast<long>(length),
                      block.begin() + static_cast<long>(offset));
            return SimAnswer{};
        });
        engine.SetCommandHandler(83, [this](const SimRequest& request) {
            std::lock_guard lock(lock_);
            blocks_[request.address] = pending_[request.address];
            pending_.erase(request.address);
            return SimAnswer{};
        });
        engine.SetCommandHandler(84, [this](const SimRequest& request) {
            std::lock_guard lock(lock_);
            const size_t size = blocks_[request.address].size();
            return SimAnswer{0, {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)}};
        });
        engine.SetCommandHandler(86, [this](const SimRequest& request) {
            std::lock_guard lock(lock_);
            const auto& data = request.data;
            const size_t offset = data[0] | data[1] << 8;
            const size_t length = data[2] | data[3] << 8;
            const auto& block = blocks_[request.address];
            SimAnswer answer{0, {data[0], data[1], data[2], data[3]}};
            for (size_t i = offset; i < offset + length && i < block.size(); ++i) {
                answer.data.push_back(block[i]);
            }
            return answer;
        });
    }

    void SetBlock(int address, std::vector<uint8_t> block) {
        std::lock_guard lock(lock_);
        blocks_[address] = std::move(block);
    }
    std::vector<uint8_t> GetBlock(int address) const {
        std::lock_guard lock(lock_);
        auto it = blocks_.find(address);
        return it != blocks_.end() ? it->second : std::vector<uint8_t>{};
    }

private:
    mutable std::mutex lock_;
    std::map<int, std::vector<uint8_t>> blocks_;
    std::map<int, std::vector<uint8_t>> pending_;
};

// The connector's messages as "kind|code|text".
inline std::vector<std::string> FormatLines(const std::vector<ConnectorMessage>& messages) {
    std::vector<std::string> lines;
    for (const ConnectorMessage& message : messages) {
        lines.push_back(std::to_string(message.kind) + "|" + std::to_string(message.code) + "|" +
                        message.text);
    }
    return lines;
}

// The lines the job opens and closes a NET connection with.
inline const std::string kOpenNet = "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...";
inline const std::string kOk = "1|-1| - OK";
inline const std::string kClose = "0|-1|Закрытие соединения ...";

// A device helper on the test plug-ins in a temporary data folder with its own
// IrvakConfigurator.ini and devices.xml; the logs go to the temporary folder as well.
class JobFixture : public devicetest::THelperFixture<CHeadlessUserInterface> {
protected:
    void SetUp() override {
        THelperFixture::SetUp();
        ui_.SetOutput(nullptr);
    }
    // The helper goes before the simulator and the log folder.
    void TearDown() override { helper_.reset(); }

    // The ini file the helper starts with.
    void WriteIni(const std::string& text) { WriteData(CDeviceHelper::kIniFileName, text); }

    // A new helper with its store loaded; device commands wait `timeoutMs` for an answer.
    void StartHelper(int timeoutMs = testsupport::kDeviceAnswerMs,
                     std::string pluginFolder = IRVAK_TEST_PLUGIN_DIR) {
        Start(std::move(pluginFolder));
        helper_->SetAnswerTimeoutOverride(timeoutMs);
    }

    // The simulator on TCP with the usual devices and the block transfer, and a helper whose
    // jobs go to it over Channel.NET; its plug-ins come from `pluginFolder`.
    void StartOverNet(devsim::DeviceScenario scenario = MakeScenario(),
                      std::string pluginFolder = IRVAK_TEST_PLUGIN_DIR) {
        simulator_ = std::make_unique<devsim::CTcpDeviceSimulator>(std::move(scenario));
        std::string error;
        ASSERT_TRUE(simulator_->Start(0, error)) << error;
        blocks_.Install(Engine());
        WriteIni("[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                 std::to_string(simulator_->GetPort()) + "\r\n");
        StartHelper(testsupport::kDeviceAnswerMs, std::move(pluginFolder));
    }

    devsim::CDeviceEngine& Engine() { return simulator_->GetEngine(); }

    // A new object with its identity keys and any further configuration lines, saved.
    CDeviceObject* Add(const std::string& typeId, int32_t deviceId, int32_t pid, int32_t address,
                       int32_t partition = 0, const std::string& moreConfig = "") {
        CDeviceObject* object = THelperFixture::Add(typeId, deviceId, pid, address, partition);
        if (object != nullptr && !moreConfig.empty()) {
            EXPECT_TRUE(object->ImportConfig(moreConfig));
            EXPECT_TRUE(helper_->SaveObject(object));
        }
        return object;
    }
    CDeviceObject* AddTransmitter() { return Add("SPI.TEST.01", kDeviceId, -1, 0, -1); }
    CDeviceObject* AddPanel(int address, int partition, bool master) {
        return Add("PKP.TEST.01", -1, kDeviceId, address, partition,
                   master ? "DeviceFlags=1\r\n" : "");
    }
    // A parameter edited and saved, as a page does it.
    void SetParameter(CDeviceObject* object, int32_t id, const std::string& value) {
        EXPECT_TRUE(object->ImportParameters(std::to_string(id) + "=" + value + "\r\n"));
        EXPECT_TRUE(helper_->SaveObject(object));
    }

    // The connection jobs of the helper's objects, shown through the headless user interface.
    CDeviceJobs Jobs() { return CDeviceJobs(*helper_, ui_); }
    // Runs a command list for the object; the result of CDeviceJobs::ExecuteCommands.
    bool Execute(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                 bool followUp = false) {
        ui_.ClearJobMessages();
        return Jobs().ExecuteCommands(object, commands, false, followUp);
    }
    std::vector<std::string> Lines() const { return FormatLines(ui_.GetJobMessages()); }
    // The lines of a job over Channel.NET around the lines of its commands.
    static std::vector<std::string> Framed(std::vector<std::string> body) {
        body.insert(body.begin(), {kOpenNet, kOk});
        body.insert(body.end(), {kClose, kOk});
        return body;
    }

    // The device commands the simulator received, without type checks.
    std::vector<devsim::SimRequest> Commands() {
        std::vector<devsim::SimRequest> commands;
        for (const devsim::SimRequest& request : Engine().GetRequests()) {
            if (request.kind == 9 && request.code != 14) {
                commands.push_back(request);
            }
        }
        return commands;
    }
    // "code@address" of each device command the simulator received.
    std::vector<std::string> CommandTrail() {
        std::vector<std::string> trail;
        for (const devsim::SimRequest& request : Engine().GetRequests()) {
            if (request.kind == 9) {
                trail.push_back(std::to_string(request.code) + "@" +
                                std::to_string(request.address));
            }
        }
        return trail;
    }

    // devices.xml as a file: a valid store whose listitems hold every object's current state.
    void ExpectStoreMirrorsObjects() {
        CXmlHelper store;
        ASSERT_EQ(store.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded) << store.GetLoadError();
        TiXmlElement* list = store.GetList();
        ASSERT_NE(list, nullptr);
        const std::vector<CDeviceObject*> objects = helper_->GetObjects();
        size_t items = 0;
        for (TiXmlElement* item = list->FirstChildElement("listitem"); item != nullptr;
             item = item->NextSiblingElement("listitem")) {
            ++items;
        }
        EXPECT_EQ(items, objects.size());
        for (CDeviceObject* object : objects) {
            SCOPED_TRACE("object " + std::to_string(object->GetObjectId()));
            TiXmlElement* saved = nullptr;
            for (TiXmlElement* candidate = list->FirstChildElement("listitem");
                 candidate != nullptr; candidate = candidate->NextSiblingElement("listitem")) {
                int id = 0;
                if (GetXmlItemId(candidate, id) && id == object->GetObjectId()) {
                    saved = candidate;
                }
            }
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(std::string(saved->Attribute("Type")), object->GetTypeId());
            const std::pair<const char*, std::string> identity[] = {
                {"Name", object->GetName()},
                {"DeviceID", std::to_string(object->GetDeviceID())},
                {"PID", std::to_string(object->GetPID())},
                {"Address", std::to_string(object->GetAddress())},
                {"Partition", std::to_string(object->GetPartition())},
                {"DeviceFlags", std::to_string(object->GetDeviceFlags())},
                {"Version", std::to_string(object->GetVersion())},
                {"Password", object->GetPassword()},
            };
            for (const auto& [name, value] : identity) {
                std::string stored;
                EXPECT_TRUE(ReadXmlVar(saved, name, stored)) << name;
                EXPECT_EQ(stored, value) << name;
            }
            std::string parameters;
            ASSERT_TRUE(object->GetAllParameters(parameters));
            std::vector<std::string> lines;
            SplitLines(parameters.c_str(), lines);
            for (const std::string& line : lines) {
                const size_t equals = line.find('=');
                if (equals == std::string::npos || equals == 0) {
                    continue;
                }
                std::string stored;
                EXPECT_TRUE(ReadXmlVar(saved, line.substr(0, equals), stored)) << line;
                EXPECT_EQ(stored, line.substr(equals + 1)) << line;
            }
        }
    }

    ScopedLogFolder logFolder_{temp_.Path()};
    CBlockTransferDevice blocks_;  // outlives the simulator whose handlers use it
    std::unique_ptr<devsim::CTcpDeviceSimulator> simulator_;
};

}  // namespace jobtest
