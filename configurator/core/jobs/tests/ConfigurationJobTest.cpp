// Reading and writing a transmitter's whole configuration (commands 28 and 27 with their
// follow-up lists) over Channel.NET against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "MemorySqueeze.h"
#include "base/CodeTables.h"
#include "jobs/CommandProcessor.h"
#include "jobs/HelperJobHosts.h"
#include "jobs/JobSetup.h"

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

    // The lines of a configuration read of the transmitter that fails with `failure`.
    static std::vector<std::string> FailedReadLines(const std::string& failure) {
        return Framed(
            {"0|28|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение конфигурации", failure});
    }

    // The type id of every object, in list order.
    std::vector<std::string> ObjectTypes() const {
        std::vector<std::string> types;
        for (CDeviceObject* object : helper_->GetObjects()) {
            types.push_back(object->GetTypeId());
        }
        return types;
    }

    // The test plug-ins and the one of extension modules of model 0x74 that run out of memory on
    // demand, in the folder PlugInFolder().
    std::string PlugInFolder() const { return temp_.File("plugins"); }
    void MakeNoMemoryPlugInFolder() {
        ASSERT_NO_FATAL_FAILURE(devicetest::MakePluginFolder(
            PlugInFolder(), IRVAK_BROKEN_PLUGIN_DIR, "EXT.BROKEN.MEMORY"));
    }
    // Over NET with those plug-ins; the device reports a partition of a master panel and a module
    // of model 0x74 at address 100.
    void StartWithNoMemoryPlugIn() {
        StartOverNet(jobtest::MakeScenario(), PlugInFolder());
        ScriptConfiguration({2, 1, 1, 0x61, 100, 5, 1, 0x74});
    }
    // A transmitter of the version the type check reports, so that the check changes nothing.
    CDeviceObject* AddCheckedTransmitter() {
        return Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1, "Version=54592001\r\n");
    }
    // The module of model 0x74 at address 100, named and with a parameter of its own.
    CDeviceObject* AddGateway() {
        CDeviceObject* module = Add("EXT.BROKEN.MEMORY", -1, jobtest::kDeviceId, 100);
        if (module != nullptr) {
            module->SetName("Шлюз");
            SetParameter(module, 257, "3");
        }
        return module;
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

TEST_F(ConfigurationJobTest, AChildThatComesBackAtItsPlaceKeepsWhatOnlyTheProgramHolds) {
    devsim::DeviceScenario scenario = jobtest::MakeScenario();
    for (int address : {2, 3, 4}) {
        scenario.children[address] = devsim::ChildDevice{jobtest::kPanelModel, {2, 0, 'B', 1}};
    }
    scenario.children[6] = devsim::ChildDevice{jobtest::kModuleModel, {}};
    // Partition 1's block carries 257 and 258; 259 is carried by no block.
    scenario.blocks[{2, 6}] = {12, 0, 1, 0};
    StartOverNet(scenario);
    // Master panel 2 and panel 4 in partition 1; master panel 3 in partition 3; module 100 with
    // sub-address 5; module 6 without a list.
    ScriptConfiguration(
        {2, 1, 1, 0x61, 4, 1, 0, 0x61, 3, 3, 1, 0x61, 100, 5, 1, 0x62, 6, 0, 0, 0x62});

    CDeviceObject* transmitter = AddTransmitter();
    struct Old {
        const char* typeId;
        int32_t address;
        int32_t partition;
        bool master;
        const char* name;
        int32_t parameter;  // one that no block carries
        const char* value;
    };
    const Old olds[] = {
        {"PAR.TEST.01", 1, 0, false, "Бухгалтерия", 259, "7,8"},
        {"PAR.TEST.01", 2, 0, false, "Склад", 259, "9"},
        {"PKP.TEST.01", 2, 1, true, "Вход", 258, "40"},
        {"PKP.TEST.01", 3, 1, false, "Касса", 258, "80"},
        {"EXT.TEST.01", 4, 0, false, "Модуль 4", 259, "1"},
        {"PKP.TEST.01", 6, 1, false, "Склад ПКП", 258, "120"},
        {"EXT.TEST.01", 100, 0, false, "Шлюз", 259, "1,2"},
        {"EXT.TEST.01", 101, 0, false, "Старый", 259, "3"},
    };
    for (const Old& old : olds) {
        CDeviceObject* object = Add(old.typeId, -1, jobtest::kDeviceId, old.address, old.partition,
                                    old.master ? "DeviceFlags=1\r\n" : "");
        ASSERT_NE(object, nullptr);
        object->SetName(old.name);
        SetParameter(object, old.parameter, old.value);
    }

    EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true))
        << testing::PrintToString(Lines());

    struct Expected {
        const char* what;
        int kind;
        int32_t address;
        int32_t partition;  // a panel's
        const char* name;   // null: the child is gone
        int32_t parameter;
        const char* value;
    };
    const Expected expected[] = {
        {"partition at its place", kDeviceKindPar, 1, 0, "Бухгалтерия", 259, "7,8"},
        {"partition at another place", kDeviceKindPar, 3, 0, "", 259, ""},
        {"partition not reported", kDeviceKindPar, 2, 0, nullptr, 0, nullptr},
        {"panel at its place", kDeviceKindPkp, 2, 1, "Вход", 258, "40"},
        {"panel at another place", kDeviceKindPkp, 3, 3, "", 258, ""},
        {"panel where a module was", kDeviceKindPkp, 4, 1, "", 258, ""},
        {"module at its place", kDeviceKindExt, 100, 0, "Шлюз", 259, "1,2"},
        {"module where a panel was", kDeviceKindExt, 6, 0, "", 259, ""},
        {"module not reported", kDeviceKindExt, 101, 0, nullptr, 0, nullptr},
    };
    const std::vector<CDeviceObject*> objects = helper_->GetObjects();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        std::vector<CDeviceObject*> found;
        for (CDeviceObject* object : objects) {
            if (object->GetKind() == e.kind && object->GetAddress() == e.address &&
                object->GetPID() == jobtest::kDeviceId &&
                (e.kind != kDeviceKindPkp || object->GetPartition() == e.partition)) {
                found.push_back(object);
            }
        }
        if (e.name == nullptr) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const auto stored = StoredItem(found[0]->GetObjectId());
        EXPECT_EQ(stored.at("Name"), e.name);
        EXPECT_EQ(stored.at(std::to_string(e.parameter)), e.value);
    }
    EXPECT_EQ(objects.size(), 1u + 7u);
    // What the device reports overwrites what the kept child held: the partition's block, the
    // panel's master flag, the module's address list.
    CDeviceObject* partition = helper_->FindChild(jobtest::kDeviceId, 1, kDeviceKindPar);
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(Parameter(partition, 257), "12");
    EXPECT_EQ(Parameter(partition, 258), "1");
    CDeviceObject* master = helper_->FindChild(jobtest::kDeviceId, 2, kDeviceKindPkp);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetDeviceFlags(), CDeviceObject::kMasterFlag);
    CDeviceObject* gateway = helper_->FindChild(jobtest::kDeviceId, 100, kDeviceKindExt);
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(Parameter(gateway, 257), "5");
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
    CDeviceObject* transmitter = AddCheckedTransmitter();
    ASSERT_NE(Add("PAR.TEST.01", -1, jobtest::kDeviceId, 1), nullptr);
    ASSERT_NE(AddPanel(jobtest::kMasterPanel, 1, true), nullptr);
    const std::string store = ReadStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptConfiguration(c.records);
        EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
        EXPECT_EQ(Lines(), FailedReadLines(c.failure));
        EXPECT_EQ(helper_->GetObjects().size(), 3u);
        EXPECT_EQ(ReadStore(), store);
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
    }
}

TEST_F(ConfigurationJobTest, AChildThePlugInHasNoMemoryForFailsTheReadWithTheReason) {
    // The next object of the plug-in of model 0x74 runs out of memory.
    ASSERT_NO_FATAL_FAILURE(MakeNoMemoryPlugInFolder());
    StartWithNoMemoryPlugIn();
    CDeviceObject* transmitter = AddTransmitter();
    CDeviceObject* other = Add("EXT.BROKEN.MEMORY", -1, jobtest::kDeviceId + 1, 7);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->SetConfigValue("NextObject", "no-memory"));

    EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
    EXPECT_EQ(Lines(), FailedReadLines(
                           "2|28|Невозможно создать устройство расширения: недостаточно памяти"));
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
    // The partition and its panel were made before; the module was not.
    EXPECT_EQ(ObjectTypes(), (std::vector<std::string>{"SPI.TEST.01", "EXT.BROKEN.MEMORY",
                                                       "PAR.TEST.01", "PKP.TEST.01"}));
    ExpectStoreMirrorsObjects();
}

// A child that cannot be made whole while the tree is rebuilt is removed again: it is in neither
// the list nor devices.xml, its plug-in object is deleted, and the store loads again without a
// child outside its transmitter.
TEST_F(ConfigurationJobTest, AChildThatCannotBeMadeWholeLeavesNothingBehind) {
    struct Case {
        const char* what;
        // The kept PhoneNumber of the module, on which its broken plug-in acts.
        const char* phone;
        const char* failure;
    };
    const Case cases[] = {
        {"no memory to take back its values", "no-memory",
         "2|28|Невозможно создать устройство расширения: недостаточно памяти"},
        {"its values refused", "refuse", "2|28|Невозможно создать устройство расширения"},
        {"no memory to take its place", "no-memory@Address",
         "2|28|Невозможно создать устройство расширения: недостаточно памяти"},
        {"no memory for its address list", "no-memory@query",
         "2|28|Невозможно создать устройство расширения: недостаточно памяти"},
    };
    ASSERT_NO_FATAL_FAILURE(MakeNoMemoryPlugInFolder());
    const std::string trace = temp_.File("trace.txt");
    setenv("IRVAK_TEST_PLUGIN_TRACE", trace.c_str(), 1);
    auto liveModules = [&] {
        std::vector<std::string> lines;
        SplitBySeparator(temp_.Read("trace.txt").c_str(), lines, '\n');
        return std::count(lines.begin(), lines.end(), "create EXT.BROKEN.MEMORY") -
               std::count(lines.begin(), lines.end(), "destroy EXT.BROKEN.MEMORY");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        helper_.reset();
        std::remove(StorePath().c_str());
        StartWithNoMemoryPlugIn();
        CDeviceObject* transmitter = AddCheckedTransmitter();
        CDeviceObject* module = AddGateway();
        ASSERT_NE(module, nullptr);
        module->SetConfigValue("PhoneNumber", c.phone);
        ASSERT_TRUE(helper_->SaveObject(module));

        EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
        EXPECT_EQ(Lines(), FailedReadLines(c.failure));
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
        // What was made before the module stays.
        EXPECT_EQ(ObjectTypes(),
                  (std::vector<std::string>{"SPI.TEST.01", "PAR.TEST.01", "PKP.TEST.01"}));
        EXPECT_EQ(liveModules(), 0) << "the module's plug-in object is deleted";
        ExpectStoreMirrorsObjects();
        EXPECT_EQ(ReadStore().find("EXT.BROKEN.MEMORY"), std::string::npos);

        // The next start finds every child below its transmitter.
        Start(PlugInFolder());
        EXPECT_EQ(helper_->GetObjects().size(), 3u);
        for (CDeviceObject* object : helper_->GetObjects()) {
            if (object->GetKind() != kDeviceKindSpi) {
                EXPECT_NE(helper_->GetMasterTransmitter(object), nullptr)
                    << object->GetObjectId() << " \"" << object->GetName() << "\"";
            }
        }
    }
    unsetenv("IRVAK_TEST_PLUGIN_TRACE");
}

// A child whose values its plug-in has no memory to tell cannot be kept through the rebuild: the
// read fails before anything is changed, and the child keeps its values.
TEST_F(ConfigurationJobTest, AChildWhoseValuesCannotBeKeptFailsTheReadBeforeAnythingChanges) {
    ASSERT_NO_FATAL_FAILURE(MakeNoMemoryPlugInFolder());
    StartWithNoMemoryPlugIn();
    CDeviceObject* transmitter = AddCheckedTransmitter();
    CDeviceObject* module = AddGateway();
    ASSERT_NE(module, nullptr);
    const int32_t moduleId = module->GetObjectId();
    const std::string store = ReadStore();
    // Its next export of every parameter runs out of memory.
    ASSERT_TRUE(module->SetConfigValue("Fault", "no-memory@export"));

    EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
    EXPECT_EQ(Lines(), FailedReadLines("2|28|Невозможно установить данные: недостаточно памяти"));
    std::vector<int32_t> ids;
    for (CDeviceObject* object : helper_->GetObjects()) {
        ids.push_back(object->GetObjectId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{transmitter->GetObjectId(), moduleId}));
    EXPECT_EQ(module->GetName(), "Шлюз");
    EXPECT_EQ(Parameter(module, 257), "3");
    EXPECT_EQ(ReadStore(), store);
    ExpectStoreMirrorsObjects();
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

// The device helper as a job's host whose removal of a transmitter's children, or creation of a
// child, runs with only little memory left on the job's thread: enough to tell a failure, far
// too little for the text of the store.
class CShortMemoryRebuildHost : public CHelperCommandHost {
public:
    enum class Squeezed { kRemoval, kCreation };
    CShortMemoryRebuildHost(CDeviceHelper& helper, Squeezed squeezed)
        : CHelperCommandHost(helper), squeezed_(squeezed) {}

    CDeviceObject* CreateObject(std::string_view typeId, std::string& lackOfMemory) override {
        if (squeezed_ != Squeezed::kCreation) {
            return CHelperCommandHost::CreateObject(typeId, lackOfMemory);
        }
        testsupport::CMemorySqueeze squeeze(kRoom);
        return CHelperCommandHost::CreateObject(typeId, lackOfMemory);
    }
    void RemoveObjectTree(CDeviceObject* transmitter, bool skipUnlisted,
                          std::string& lackOfMemory) override {
        if (squeezed_ != Squeezed::kRemoval) {
            CHelperCommandHost::RemoveObjectTree(transmitter, skipUnlisted, lackOfMemory);
            return;
        }
        testsupport::CMemorySqueeze squeeze(kRoom);
        CHelperCommandHost::RemoveObjectTree(transmitter, skipUnlisted, lackOfMemory);
    }

private:
    static constexpr size_t kRoom = size_t{64} << 10;
    const Squeezed squeezed_;
};

// A save of the rebuild that memory runs out for fails the read's line with the reason, as the
// job's other saves do, and shows no box: the file stays as it was before that save, no
// temporary file is left, no child is left half made, and the next save with memory back
// writes what the objects hold.
TEST_F(ConfigurationJobTest, ARebuildsSaveThatMemoryRunsOutForFailsTheReadWithTheReason) {
    if (!testsupport::kCanSqueezeMemory) {
        GTEST_SKIP() << testsupport::kNoSqueezeReason;
    }
    using Squeezed = CShortMemoryRebuildHost::Squeezed;
    const struct {
        const char* what;
        Squeezed squeezed;
        // The types left in the tree: the old children stay removed in memory.
        std::vector<std::string> types;
        bool fileAsBefore;  // else as after the removal of the old children
    } cases[] = {
        {"the removal of the old children", Squeezed::kRemoval, {"SPI.TEST.01"}, true},
        {"the creation of the partition", Squeezed::kCreation, {"SPI.TEST.01"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        helper_.reset();
        std::remove(StorePath().c_str());
        StartOverNet();
        ScriptConfiguration({2, 1, 1, 0x61, 100, 5, 1, 0x62});
        CDeviceObject* transmitter = AddCheckedTransmitter();
        ASSERT_NE(transmitter, nullptr);
        // A long name: every save of the store prints it.
        transmitter->SetName(std::string(size_t{4} << 20, 'x'));
        ASSERT_TRUE(helper_->SaveObject(transmitter));
        ASSERT_NE(Add("PAR.TEST.01", -1, jobtest::kDeviceId, 1), nullptr);
        ASSERT_NE(AddPanel(jobtest::kMasterPanel, 1, true), nullptr);
        const std::string before = ReadStore();
        ui_.ClearCalls();
        ui_.ClearJobMessages();

        CJobSetup setup(*helper_, ui_, JobKind::kCommands);
        JobTarget target;
        ASSERT_TRUE(setup.FindTarget(transmitter, std::nullopt, target) &&
                    setup.ChooseChannel(target));
        CShortMemoryRebuildHost host(*helper_, c.squeezed);
        CCommandProcessor processor(host, {{transmitter->GetObjectId(), 28, 0}}, true);
        setup.PrepareSession(target);
        EXPECT_TRUE(setup.Run(processor, {})) << "the job shows a failure";

        EXPECT_EQ(Lines(), FailedReadLines("2|28|Не удалось сохранить файл \"" + StorePath() +
                                           "\": недостаточно памяти"));
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
        EXPECT_TRUE(ui_.GetCalls(CUserInterfaceRecorder::CallKind::kSaveFailure).empty())
            << "the job's line tells it, no box";
        EXPECT_EQ(ObjectTypes(), c.types);
        if (c.fileAsBefore) {
            EXPECT_EQ(ReadStore(), before) << "the file stays as it was";
        } else {
            ExpectStoreMirrorsObjects();
        }
        std::vector<std::string> left;
        ASSERT_TRUE(FindFiles(DataFolder(), std::string(CDeviceHelper::kStoreFileName) + ".*", left,
                              false));
        EXPECT_TRUE(left.empty()) << "no temporary file stays";

        // With memory back the next save writes what the objects hold.
        ASSERT_TRUE(helper_->SaveObject(transmitter));
        ExpectStoreMirrorsObjects();
    }
}

}  // namespace
