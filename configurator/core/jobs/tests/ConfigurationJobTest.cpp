// Reading and writing a transmitter's whole configuration (commands 28 and 27 with their
// follow-up lists) over Channel.NET against the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobTestSupport.h"

namespace {

using devsim::SimAnswer;
using devsim::SimRequest;
using jobtest::JobFixture;

class ConfigurationJobTest : public JobFixture {
protected:
    // The device reports `records` as its configuration.
    void ScriptConfiguration(std::vector<uint8_t> records) {
        Engine().SetCommandHandler(28, [records](const SimRequest&) {
            return SimAnswer{0, records};
        });
    }

    // Listitem of the object with that ID in devices.xml: Type and every var.
    std::map<std::string, std::string> StoredItem(int id) {
        CXmlHelper store;
        EXPECT_EQ(store.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded);
        std::map<std::string, std::string> vars;
        for (TiXmlElement* item = store.GetList()->FirstChildElement("listitem"); item != nullptr;
             item = item->NextSiblingElement("listitem")) {
            int itemId = 0;
            if (!GetXmlItemId(item, itemId) || itemId != id) {
                continue;
            }
            vars["Type"] = item->Attribute("Type");
            for (TiXmlElement* var = item->FirstChildElement("var"); var != nullptr;
                 var = var->NextSiblingElement("var")) {
                std::string value;
                ReadXmlVar(item, var->Attribute("name"), value);
                vars[var->Attribute("name")] = value;
            }
        }
        return vars;
    }
};

TEST_F(ConfigurationJobTest, ReadingTheConfigurationRebuildsTheTreeAndReadsEveryDevice) {
    devsim::DeviceScenario scenario = jobtest::MakeScenario();
    // Full blocks for every read of the follow-up list.
    scenario.blocks[{jobtest::kFlaggedModule, 156}] = {4, 0, 7, 0};
    scenario.blocks[{jobtest::kMasterPanel, 6}] = {0x2D, 0, 1, 0};
    scenario.blocks[{jobtest::kMasterPanel, 2}] = {5, 0, 2, 0};
    scenario.blocks[{jobtest::kSecondPanel, 2}] = {6, 0, 1, 0};
    scenario.blocks[{jobtest::kListModule, 54}] = {9, 0, 0, 0};
    scenario.blocks[{0, 16}] = {7, 0, 0, 0, 0x1E, 0, 0, 0};
    StartOverNet(scenario);
    blocks_.SetBlock(jobtest::kFlaggedModule, jobtest::PatternBytes(20));
    // A master panel and a second panel of partition 1, a panel of partition 2, which has no
    // master and so is not made, and a module with sub-addresses 5 and 6.
    ScriptConfiguration(
        {2, 1, 1, 0x61, 3, 1, 0, 0x61, 4, 2, 0, 0x61, 100, 5, 1, 0x62, 100, 6, 1, 0x62});

    CDeviceObject* transmitter = AddTransmitter();
    // A module without an address list is not part of the configuration and stays.
    CDeviceObject* flagged = Add("EXT.TEST.1000", -1, jobtest::kDeviceId, jobtest::kFlaggedModule);
    ASSERT_NE(flagged, nullptr);
    const int flaggedId = flagged->GetObjectId();

    EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           jobtest::kOpenNet,
                           jobtest::kOk,
                           "0|28|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение конфигурации",
                           "1|28| - OK",
                           "0|156|Устройство: Тестовый модуль 1000, адрес: 50. Команда: Чтение "
                           "параметров ГТС",
                           "1|156| - OK",
                           "0|78|Устройство: Тестовый модуль 1000, адрес: 50. Команда: Чтение "
                           "конфигурации DVI",
                           "1|78| - OK",
                           "0|6|Устройство: Тестовый раздел, адрес: 2. Команда: Чтение "
                           "электронных ключей",
                           "1|6| - OK",
                           "0|2|Устройство: Тестовый ПКП, адрес: 2. Команда: Чтение конфигурации "
                           "шлейфов",
                           "1|2| - OK",
                           "0|2|Устройство: Тестовый ПКП, адрес: 3. Команда: Чтение конфигурации "
                           "шлейфов",
                           "1|2| - OK",
                           "0|54|Устройство: Тестовый модуль, адрес: 100. Команда: Чтение "
                           "параметров Ethernet",
                           "1|54| - OK",
                           "0|16|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение параметров "
                           "TCP/IP",
                           "1|16| - OK",
                           jobtest::kClose,
                           jobtest::kOk,
                       }));
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
    // Each device's type was checked once, extension modules not at all.
    EXPECT_EQ(CommandTrail(),
              (std::vector<std::string>{"14@0", "28@0", "156@50", "84@50", "86@50", "14@2", "6@2",
                                        "14@2", "2@2", "14@3", "2@3", "54@100", "14@0", "16@0"}));

    // The tree: the transmitter, the module that stayed, then what the answer made.
    const std::vector<CDeviceObject*> objects = helper_->GetObjects();
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[1]->GetObjectId(), flaggedId);
    EXPECT_EQ(Parameter(objects[1], 259), jobtest::HexText(jobtest::PatternBytes(20)));
    const int partitionId = objects[2]->GetObjectId();
    EXPECT_EQ(StoredItem(partitionId), (std::map<std::string, std::string>{{"Type", "PAR.TEST.01"},
                                                                           {"Name", ""},
                                                                           {"DeviceID", "-1"},
                                                                           {"PID", "1234"},
                                                                           {"Address", "1"},
                                                                           {"Partition", "-1"},
                                                                           {"DeviceFlags", "0"},
                                                                           {"Version", "21102594"},
                                                                           {"PhoneNumber", ""},
                                                                           {"Password", "85207"},
                                                                           {"257", "45"},
                                                                           {"258", "1"},
                                                                           {"259", ""}}));
    const auto master = StoredItem(objects[3]->GetObjectId());
    EXPECT_EQ(master.at("Type"), "PKP.TEST.01");
    EXPECT_EQ(master.at("Address"), "2");
    EXPECT_EQ(master.at("Partition"), "1");
    EXPECT_EQ(master.at("DeviceFlags"), "1");
    EXPECT_EQ(master.at("257"), "5");
    EXPECT_EQ(master.at("259"), "2");
    const auto second = StoredItem(objects[4]->GetObjectId());
    EXPECT_EQ(second.at("Address"), "3");
    EXPECT_EQ(second.at("Partition"), "1");
    EXPECT_EQ(second.at("DeviceFlags"), "0");
    EXPECT_EQ(second.at("257"), "6");
    const auto module = StoredItem(objects[5]->GetObjectId());
    EXPECT_EQ(module.at("Type"), "EXT.TEST.01");
    EXPECT_EQ(module.at("Address"), "100");
    EXPECT_EQ(module.at("257"), "5,6");
    EXPECT_EQ(module.at("258"), "9");
    const auto root = StoredItem(transmitter->GetObjectId());
    EXPECT_EQ(root.at("Version"), "54592001");
    EXPECT_EQ(root.at("257"), "7");
    EXPECT_EQ(root.at("258"), "30");
    EXPECT_EQ(root.at("259"), "0");
    ExpectStoreMirrorsObjects();
}

TEST_F(ConfigurationJobTest, ABadConfigurationAnswerLeavesTheTreeAsItWas) {
    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        std::string failure;
    };
    const Case cases[] = {
        {"unknown model",
         {2, 1, 1, 0x61, 9, 0, 0, 0x77},
         "2|28|Не зарегистрирован класс устройства [119]"},
        {"two masters of one partition",
         {2, 1, 1, 0x61, 3, 1, 1, 0x61},
         "2|28|Раздел с таким номером уже существует"},
    };
    StartOverNet();
    // The version the type check reports.
    CDeviceObject* transmitter =
        Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1, "Version=54592001\r\n");
    ASSERT_NE(Add("PAR.TEST.01", -1, jobtest::kDeviceId, 1), nullptr);
    ASSERT_NE(AddPanel(jobtest::kMasterPanel, 1, true), nullptr);
    const std::string store = ReadStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptConfiguration(c.records);
        EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{
                      jobtest::kOpenNet, jobtest::kOk,
                      "0|28|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение конфигурации",
                      c.failure, jobtest::kClose, jobtest::kOk}));
        EXPECT_EQ(helper_->GetObjects().size(), 3u);
        EXPECT_EQ(ReadStore(), store);
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
    }
}

TEST_F(ConfigurationJobTest, WritingTheConfigurationSendsRecordsOutputsAndEveryBlock) {
    StartOverNet();
    CDeviceObject* transmitter = AddTransmitter();
    CDeviceObject* partition = Add("PAR.TEST.01", -1, jobtest::kDeviceId, 1);
    CDeviceObject* master = AddPanel(jobtest::kMasterPanel, 1, true);
    CDeviceObject* second = AddPanel(jobtest::kSecondPanel, 1, false);
    CDeviceObject* listModule = Add("EXT.TEST.01", -1, jobtest::kDeviceId, jobtest::kListModule);
    SetParameter(listModule, 257, "5,6");
    CDeviceObject* emptyModule = Add("EXT.TEST.01", -1, jobtest::kDeviceId, jobtest::kEmptyModule);
    CDeviceObject* flagged = Add("EXT.TEST.1000", -1, jobtest::kDeviceId, jobtest::kFlaggedModule);
    const std::vector<uint8_t> block = jobtest::PatternBytes(500);
    SetParameter(flagged, 259, jobtest::HexText(block));
    CDeviceObject* bus = Add("BUS.TEST.01", -1, jobtest::kDeviceId, 0);
    SetParameter(bus, 257, "7,3,1;");
    ASSERT_TRUE(partition && master && second && emptyModule);

    // "Записать базу": the configuration to the transmitter and its panels, then the outputs.
    const int32_t t = transmitter->GetObjectId();
    EXPECT_TRUE(Execute(
        transmitter,
        {{t, 27, 0}, {master->GetObjectId(), 27, 0}, {second->GetObjectId(), 27, 0}, {t, 35, 0}},
        true));
    EXPECT_EQ(CommandTrail(),
              (std::vector<std::string>{"14@0",  "27@0",  "14@2",   "27@2",   "14@3",   "27@3",
                                        "14@0",  "35@0",  "14@2",   "5@2",    "14@2",   "1@2",
                                        "14@3",  "1@3",   "53@100", "53@101", "155@50", "85@50",
                                        "85@50", "85@50", "83@50",  "14@0",   "15@0"}));
    const std::vector<devsim::SimRequest> commands = Commands();
    ASSERT_EQ(commands.size(), 15u);
    // Panels first, then one record per sub-address of a module, a placeholder for a module
    // without any; the module left out of the records is not there.
    const std::vector<uint8_t> records = {2, 1,    1,   0x61, 3, 1,    0,   0x61, 100, 5,
                                          1, 0x62, 100, 6,    1, 0x62, 101, 0,    0,   0x62};
    for (size_t i : {0, 1, 2}) {
        EXPECT_EQ(commands[i].data, records) << i;
    }
    EXPECT_EQ(commands[3].data, (std::vector<uint8_t>{7, 3, 1}));
    EXPECT_EQ(commands[4].data, (std::vector<uint8_t>{30, 0, 0, 0}));  // partition defaults
    EXPECT_EQ(commands[5].data, (std::vector<uint8_t>{1, 0, 0, 0}));   // panel defaults
    EXPECT_EQ(commands[8].data, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(commands[9].data, (std::vector<uint8_t>{0, 0, 1, 0}));
    // 500 bytes in pieces at offsets 0, 208 and 416, then the end of the block write.
    const std::vector<std::pair<size_t, size_t>> pieces = {{0, 208}, {208, 208}, {416, 84}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [offset, length] = pieces[i];
        std::vector<uint8_t> expected = {static_cast<uint8_t>(offset & 0xFF),
                                         static_cast<uint8_t>(offset >> 8),
                                         static_cast<uint8_t>(length), 0};
        expected.insert(expected.end(), block.begin() + static_cast<long>(offset),
                        block.begin() + static_cast<long>(offset + length));
        EXPECT_EQ(commands[10 + i].data, expected) << i;
    }
    EXPECT_EQ(commands[10].data[2], 208);
    EXPECT_EQ(std::vector<uint8_t>(commands[12].data.begin(), commands[12].data.begin() + 4),
              (std::vector<uint8_t>{0xA0, 0x01, 84, 0}));
    EXPECT_EQ(commands[13].data, (std::vector<uint8_t>{77}));
    EXPECT_EQ(commands[14].data, (std::vector<uint8_t>{3, 0, 0, 0, 0x3C, 0, 1, 0}));
    EXPECT_EQ(blocks_.GetBlock(jobtest::kFlaggedModule), block);

    // Every command succeeded.
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u + 2u * 12u + 2u);
    for (size_t i = 3; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].substr(lines[i].find('|', 2)), "| - OK") << lines[i - 1];
    }
    ExpectStoreMirrorsObjects();
}

}  // namespace
