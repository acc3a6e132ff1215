// Single commands of a command job over Channel.NET: host-side data, the type check, result
// bytes, answers of the wrong length, a silent device, a failed open, the stop flag.
#include <gtest/gtest.h>

#include <optional>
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

// This is the announcement line of command 2 to the master panel, at address 2. The first field is
// the level: 0 announces, 1 is OK or a warning, 2 is a failure.
const std::string kReadLoopsOfMaster =
    "0|2|Устройство: Тестовый ПКП, адрес: 2. Команда: Чтение конфигурации шлейфов";
const std::string kWriteLoopsOfSecond =
    "0|1|Устройство: Тестовый ПКП, адрес: 3. Команда: Запись конфигурации шлейфов";

// A transmitter with partition 1 and its master panel 2 and second panel 3.
class CommandJobTest : public JobFixture {
protected:
    // The default scenario is used unless a test gives a changed one, for example one where a
    // child reports a different model.
    void StartTree(devsim::DeviceScenario scenario = jobtest::MakeScenario()) {
        StartOverNet(std::move(scenario));
        transmitter_ = AddTransmitter();
        partition_ = Add("PAR.TEST.01", -1, jobtest::kDeviceId, 1);
        master_ = AddPanel(jobtest::kMasterPanel, 1, true);
        second_ = AddPanel(jobtest::kSecondPanel, 1, false);
        ASSERT_TRUE(transmitter_ && partition_ && master_ && second_);
    }
    // The device answers the master panel's loop read with this result byte and block.
    void AnswerLoopRead(int result, std::vector<uint8_t> data) {
        // Only the master panel's loop read gets the scripted answer. Any other address gets
        // result 0 with four zero bytes.
        Engine().SetCommandHandler(2, [result, data](const SimRequest& request) {
            return request.address == jobtest::kMasterPanel ? SimAnswer{result, data}
                                                            : SimAnswer{0, {0, 0, 0, 0}};
        });
    }

    // These four pointers stay null until StartTree has run.
    CDeviceObject* transmitter_ = nullptr;
    CDeviceObject* partition_ = nullptr;
    CDeviceObject* master_ = nullptr;
    CDeviceObject* second_ = nullptr;
};

TEST_F(CommandJobTest, PendingCommandsRunOnceAndStayAfterAFailure) {
    StartTree();
    // Nothing pending, or not a transmitter: nothing runs.
    EXPECT_FALSE(Jobs().RunPendingCommands(transmitter_));
    // Pending command 1 is queued on the second panel. Running pending commands from that panel
    // sends nothing, because only the transmitter runs them.
    ASSERT_TRUE(helper_->AddPendingCommand(second_, 1));
    EXPECT_FALSE(Jobs().RunPendingCommands(second_));
    EXPECT_TRUE(Commands().empty());

    // A failing device keeps the list for another try.
    Engine().SetCommandHandler(1, [](const SimRequest&) { return SimAnswer{5, {}}; });
    // Result 5 fails the command. The list stays, and the single request sent is counted.
    EXPECT_FALSE(Jobs().RunPendingCommands(transmitter_));
    EXPECT_EQ(transmitter_->GetPendingCommands().size(), 1u);
    ASSERT_EQ(Commands().size(), 1u);

    Engine().SetCommandHandler(1, [](const SimRequest&) { return SimAnswer{0, {}}; });
    // With a succeeding answer the list empties. The second request recorded is code 1 at the
    // second panel's address.
    EXPECT_TRUE(Jobs().RunPendingCommands(transmitter_));
    EXPECT_TRUE(transmitter_->GetPendingCommands().empty());
    const std::vector<SimRequest> commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].code, 1);
    EXPECT_EQ(commands[1].address, jobtest::kSecondPanel);
}

TEST_F(CommandJobTest, HostSideCodesCarryTheirOwnData) {
    StartTree();
    const int32_t t = transmitter_->GetObjectId();
    // For codes 39, 40, 41 and 65, the third field of the entry is sent as the single data byte.
    // Code 59 sends four zero bytes, and codes 90 and 36 send none, whatever that field holds.
    EXPECT_TRUE(Execute(
        transmitter_,
        {{t, 39, 3}, {t, 40, 4}, {t, 41, 5}, {t, 65, 1}, {t, 59, 0}, {t, 90, 0}, {t, 36, 0}}));
    const std::vector<std::vector<uint8_t>> expected = {{3}, {4}, {5}, {1}, {0, 0, 0, 0}, {}, {}};
    const std::vector<SimRequest> commands = Commands();
    ASSERT_EQ(commands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(commands[i].data, expected[i]) << commands[i].code;
    }
    // Codes 39 to 41 have an empty name.
    EXPECT_EQ(Lines()[2], "0|39|Устройство: Тестовый СПИ, адрес: 0. Команда: ");
    EXPECT_EQ(Lines()[3], "1|39| - OK");
}

TEST_F(CommandJobTest, AFailedTypeCheckDropsOnlyThatObjectsEntries) {
    devsim::DeviceScenario scenario = jobtest::MakeScenario();
    // A model that does not match the master panel's type makes its type check fail.
    scenario.children[jobtest::kMasterPanel].model = 0x55;
    StartTree(scenario);
    // A deleted object's entry is passed over.
    EXPECT_FALSE(Execute(master_, {{999, 2, 0},
                                   {master_->GetObjectId(), 1, 0},
                                   {master_->GetObjectId(), 2, 0},
                                   {second_->GetObjectId(), 1, 0}}));
    EXPECT_EQ(Lines(), Framed({"0|-1|Проверка типа, устройство: Тестовый ПКП, адрес: 2",
                               "2|-1|Неверный тип устройства", kWriteLoopsOfSecond, "1|1| - OK"}));
    // The master panel fails its type check (14 at 2), so both of its entries are dropped. The
    // second panel is checked and then gets command 1.
    EXPECT_EQ(CommandTrail(), (std::vector<std::string>{"14@2", "14@3", "1@3"}));
    // After the job the connector's device id is back at -1.
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
}

TEST_F(CommandJobTest, WithoutAnAddressNothingIsSent) {
    StartTree();
    // Partition 5 has no master panel, and the module has address -1. Neither can be reached, so
    // each gets a failure line.
    CDeviceObject* orphan = Add("PAR.TEST.01", -1, jobtest::kDeviceId, 5);
    CDeviceObject* module = Add("EXT.TEST.01", -1, jobtest::kDeviceId, -1);
    EXPECT_FALSE(Execute(orphan, {{orphan->GetObjectId(), 5, 0}, {module->GetObjectId(), 53, 0}}));
    EXPECT_EQ(Lines(),
              Framed({"0|-1|Проверка типа, устройство: Тестовый раздел, адрес: -1",
                      "2|-1|Не обнаружено Мастер устройство",
                      "0|53|Устройство: Тестовый модуль. Команда: Запись параметров Ethernet",
                      "2|53|Не обнаружено Мастер устройство"}));
    // Not even a type check is sent.
    EXPECT_TRUE(CommandTrail().empty());
}

TEST_F(CommandJobTest, ResultBytes) {
    struct Case {
        int result;
        std::string line;
        bool succeeds;
    };
    // Warnings keep the answer and show no " - OK"; other codes fail the command.
    const Case cases[] = {
        {10, "1|2|ВНИМАНИЕ: Данных в команде больше, чем требуется", true},
        {11, "1|2|ВНИМАНИЕ: Данных в команде меньше, чем требуется", true},
        {17, "2|2|Команда не поддерживается", false},
        {26, "2|2|Нехватка динамической памяти", false},
        {27, "2|2|Ошибка выполнения команды. Код = 27", false},
        {200, "2|2|Ошибка выполнения команды. Код = 200", false},
    };
    StartTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Parameter 257 is reset to "1" before each case, so that "42" can only come from an
        // answer that was kept.
        SetParameter(master_, 257, "1");
        // The first byte, 0x2A (42), ends up in parameter 257 when the answer is accepted.
        AnswerLoopRead(c.result, {0x2A, 0, 2, 0});
        EXPECT_EQ(Execute(master_, {{master_->GetObjectId(), 2, 0}}), c.succeeds);
        EXPECT_EQ(Lines(), Framed({kReadLoopsOfMaster, c.line}));
        EXPECT_EQ(Parameter(master_, 257), c.succeeds ? "42" : "1");
    }
    ExpectStoreMirrorsObjects();
}

TEST_F(CommandJobTest, TheTypeCheckTakesNoWarning) {
    struct Case {
        int result;
        std::string failure;
    };
    // For the type check, result 10 is a failure, and its text has no "ВНИМАНИЕ" prefix.
    const Case cases[] = {{10, "2|-1|Данных в команде больше, чем требуется"},
                          {30, "2|-1|Ошибка выполнения команды. Код = 30"}};
    StartTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Engine().SetCommandHandler(14, [&c](const SimRequest&) { return SimAnswer{c.result, {}}; });
        EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 2, 0}}));
        EXPECT_EQ(Lines(),
                  Framed({"0|-1|Проверка типа, устройство: Тестовый ПКП, адрес: 2", c.failure}));
    }
    // An answer too short to hold the model and version.
    Engine().SetCommandHandler(14, [](const SimRequest&) {
        // This answer has eight bytes.
        return SimAnswer{0, {0, 0, 0, 0, 0x61, 1, 2, 3}};
    });
    EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 2, 0}}));
    EXPECT_EQ(Lines(), Framed({"0|-1|Проверка типа, устройство: Тестовый ПКП, адрес: 2",
                               "2|-1|Неверный формат ответа"}));
}

TEST_F(CommandJobTest, AnAnswerOfAnotherLengthIsAWarning) {
    StartTree();
    struct Case {
        std::vector<uint8_t> data;
        std::string line;
    };
    // The loop block answer is normally four bytes. A shorter or a longer answer still succeeds
    // with a warning, and its first byte (7 or 8) goes into parameter 257.
    const Case cases[] = {{{7, 0}, "1|2|ВНИМАНИЕ: получено меньше данных"},
                          {{8, 0, 1, 0, 9, 9}, "1|2|ВНИМАНИЕ: получено больше данных"}};
    for (const Case& c : cases) {
        AnswerLoopRead(0, c.data);
        EXPECT_TRUE(Execute(master_, {{master_->GetObjectId(), 2, 0}}));
        EXPECT_EQ(Lines(), Framed({kReadLoopsOfMaster, c.line}));
        EXPECT_EQ(Parameter(master_, 257), std::to_string(c.data[0]));
    }
    ExpectStoreMirrorsObjects();
}

// The device helper as a job's host whose saves run with only little memory left on the job's
// thread: enough to tell a failure, far too little for the text of the store.
class CShortMemoryHost : public CHelperCommandHost {
public:
    using CHelperCommandHost::CHelperCommandHost;

    // Memory is squeezed only for the length of the save, leaving 64 << 10 = 65536 bytes. The
    // squeeze ends when it goes out of scope, before the result is returned.
    bool SaveObject(CDeviceObject* object, std::string& lackOfMemory) override {
        testsupport::CMemorySqueeze squeeze(size_t{64} << 10);
        return CHelperCommandHost::SaveObject(object, lackOfMemory);
    }
};

TEST_F(CommandJobTest, ASaveThatMemoryRunsOutForFailsItsCommandsLineAndTheJobGoesOn) {
    if (!testsupport::kCanSqueezeMemory) {
        GTEST_SKIP() << testsupport::kNoSqueezeReason;
    }
    // A listitem of a type no plug-in has, with a large value: every save of the store prints it.
    WriteData(CDeviceHelper::kStoreFileName,
              devicetest::StoreText(devicetest::ListItemText(
                  90, "EXT.NONE.01", {{"300", std::string(size_t{4} << 20, 'x')}})));
    StartTree();
    AnswerLoopRead(0, {0x2A, 0, 2, 0});
    const int32_t master = master_->GetObjectId();
    const int32_t second = second_->GetObjectId();
    // The type checks store the devices' versions with memory enough.
    ASSERT_TRUE(Execute(master_, {{master, 2, 0}, {second, 2, 0}}));
    ASSERT_NO_FATAL_FAILURE(SetParameter(master_, 257, "1"));
    // This snapshot is compared with the file after the failed saves.
    const std::string stored = ReadStore();
    ui_.ClearCalls();
    ui_.ClearJobMessages();

    // The job is built by hand instead of through Execute, so that CShortMemoryHost can serve as
    // its host. The steps run in this order: FindTarget, ChooseChannel, processor, PrepareSession,
    // Run.
    CJobSetup setup(*helper_, ui_, JobKind::kCommands);
    JobTarget target;
    ASSERT_TRUE(setup.FindTarget(master_, std::nullopt, target) && setup.ChooseChannel(target));
    CShortMemoryHost host(*helper_);
    CCommandProcessor processor(host, {{master, 2, 0}, {master, 1, 0}, {second, 2, 0}}, false);
    setup.PrepareSession(target);
    EXPECT_TRUE(setup.Run(processor, {})) << "the job shows a failure";

    // The save failure is reported against the command whose answer needed the save.
    const std::string failure =
        "2|2|Не удалось сохранить файл \"" + StorePath() + "\": недостаточно памяти";
    // After the master panel's failed save, its command 1 is dropped. The second panel's read
    // still runs and fails the same way.
    EXPECT_EQ(Lines(), Framed({kReadLoopsOfMaster, failure,
                               "0|2|Устройство: Тестовый ПКП, адрес: 3. Команда: Чтение "
                               "конфигурации шлейфов",
                               failure}))
        << "the master's later command is dropped, the second panel's runs";
    EXPECT_TRUE(ui_.GetCalls(CUserInterfaceRecorder::CallKind::kSaveFailure).empty())
        << "the job's lines tell it, no box";
    EXPECT_EQ(ReadStore(), stored) << "the file stays as it was";
    std::vector<std::string> left;
    ASSERT_TRUE(
        FindFiles(DataFolder(), std::string(CDeviceHelper::kStoreFileName) + ".*", left, false));
    EXPECT_TRUE(left.empty()) << "no temporary file stays";
    // The answer stays in memory even though it was not saved.
    EXPECT_EQ(Parameter(master_, 257), "42") << "the answer acts until the program ends";

    // With memory back the next job saves what the objects hold.
    EXPECT_TRUE(Execute(master_, {{master, 1, 0}}));
    CXmlHelper store;
    ASSERT_EQ(store.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded);
    std::string saved;
    for (TiXmlElement* item = store.GetList()->FirstChildElement("listitem"); item != nullptr;
         item = item->NextSiblingElement("listitem")) {
        int id = 0;
        // Only the master panel's listitem is read, by matching its id.
        if (GetXmlItemId(item, id) && id == master) {
            ReadXmlVar(item, "257", saved);
        }
    }
    EXPECT_EQ(saved, "42");
}

TEST_F(CommandJobTest, ASilentDeviceFailsItsObjectOnly) {
    StartTree();
    // The answer time stays the fixture's, which every answer of a slowed process keeps within;
    // two tries of a silent command wait it out twice.
    helper_->GetNetChannel().SetTimings(ChannelTimings{2});
    Engine().AddFault({devsim::Fault::kSilent, 9, 2, 2, 0});
    EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 2, 0},
                                   {master_->GetObjectId(), 1, 0},
                                   {second_->GetObjectId(), 1, 0}}));
    EXPECT_EQ(Lines(), Framed({kReadLoopsOfMaster, "2|2|Нет ответа на запрос", kWriteLoopsOfSecond,
                               "1|1| - OK"}));
    // The silent command 2 is sent twice before it fails. The master panel's later command 1 is
    // dropped, and the second panel still runs.
    EXPECT_EQ(CommandTrail(), (std::vector<std::string>{"14@2", "2@2", "2@2", "14@3", "1@3"}));

    // A silent type check.
    Engine().AddFault({devsim::Fault::kSilent, 9, 14, 2, 0});
    EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 2, 0}}));
    // The silent type check puts its own no-answer line first, and then the type check fails with
    // a failed send.
    EXPECT_EQ(Lines(), Framed({"2|14|Нет ответа на запрос",
                               "0|-1|Проверка типа, устройство: Тестовый ПКП, адрес: 2",
                               "2|-1|Не удалось передать запрос"}));
}

TEST_F(CommandJobTest, AFailedOpenStillEndsTheJob) {
    // A port that nothing listens on: bound, then closed again.
    devsim::CTcpDeviceSimulator closed;
    std::string error;
    ASSERT_TRUE(closed.Start(0, error)) << error;
    const uint16_t port = closed.GetPort();
    closed.Stop();
    WriteIni("[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
             std::to_string(port) + "\r\n");
    StartHelper();
    CDeviceObject* transmitter = AddTransmitter();
    EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 16, 0}}));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{jobtest::kOpenNet, "2|-1|Невозможно открыть устройство"}));
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
}

TEST_F(CommandJobTest, TheStopFlagIsHonouredBetweenCommands) {
    StartTree();
    // The device does not answer the first command; the user presses "Отмена" while the job
    // waits for the answer.
    Engine().SetCommandHandler(2, [](const SimRequest&) { return std::optional<SimAnswer>(); });
    // Cancel is pressed when the message with code 2 appears, which is the announcement of the
    // loop read, so the stop flag is set while the job waits for the answer.
    ui_.SetCancelRule([](const ConnectorMessage& message) { return message.code == 2; });
    EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 2, 0},
                                   {second_->GetObjectId(), 1, 0},
                                   {transmitter_->GetObjectId(), 16, 0}}));
    EXPECT_EQ(Lines(), Framed({kReadLoopsOfMaster, "2|2|Нет ответа на запрос"}));
    // After the stop, no entry runs: neither the second panel's command nor the transmitter's.
    EXPECT_EQ(CommandTrail(), (std::vector<std::string>{"14@2", "2@2"}));
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
}

TEST_F(CommandJobTest, PluginThatCannotBuildTheCommand) {
    StartTree();
    // The plug-in cannot build the data for command 3, so the command fails before anything is
    // sent.
    EXPECT_FALSE(Execute(master_, {{master_->GetObjectId(), 3, 0}}));
    EXPECT_EQ(Lines(), Framed({"0|3|Устройство: Тестовый ПКП, адрес: 2. Команда: Запись "
                               "конфигурации источников питания",
                               "2|3|Невозможно получить данные"}));
}

TEST_F(CommandJobTest, FindModuleTypeIdByKindAndModel) {
    StartHelper();
    struct Case {
        int kind;
        uint32_t model;
        std::string typeId;
    };
    // The type is looked up by kind and model together: model 0x61 gives different types for kinds
    // PKP and PAR, and model 1000 gives EXT.TEST.1000. A kind and model with no type gives an
    // empty result and false.
    const Case cases[] = {{kDeviceKindPkp, 0x61, "PKP.TEST.01"},
                          {kDeviceKindPar, 0x61, "PAR.TEST.01"},
                          {kDeviceKindExt, 0x62, "EXT.TEST.01"},
                          {kDeviceKindExt, 1000, "EXT.TEST.1000"},
                          {kDeviceKindSpi, 0x60, "SPI.TEST.01"},
                          {kDeviceKindExt, 0x61, ""},
                          {kDeviceKindBus, 0x60, ""}};
    for (const Case& c : cases) {
        // Starting from "stale" shows that the output is cleared when nothing is found.
        std::string typeId = "stale";
        EXPECT_EQ(CCommandProcessor::FindModuleTypeId(helper_->GetModuleManager(), c.kind, c.model,
                                                      typeId),
                  !c.typeId.empty());
        EXPECT_EQ(typeId, c.typeId) << c.kind << " " << c.model;
    }
    std::vector<CommandEntry> list;
    CDeviceObject* panel = AddPanel(2, 1, true);
    // For this panel the list cannot be built, and the list is left empty.
    EXPECT_FALSE(
        CCommandProcessor::BuildCommandList(CHelperCommandHost(*helper_), panel, true, list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
