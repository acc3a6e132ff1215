/*
 * Describes each supported control-panel type as one row of data and builds each model's parameter
 * table from it. The R6, inputs, PV and channel shapes are written out in full. Variants copy one
 * of them and change the command set, command table, delayed-alarm byte or query behaviour. Lookup
 * by type id searches the sixteen rows. The parameter builder uses the model's parameter set to
 * choose which parameters and outputs exist, and its command set to give each parameter the write
 * command of the block that carries it.
 */
#include "panel/codecs/ControlPanelModels.h"

#include <array>

#include "panel/codecs/ModelLookup.h"

#include "panel/codecs/ChannelBlock.h"
#include "panel/codecs/PanelIds.h"

namespace panel {

using namespace pkp;

namespace {

// Command tables are copied whole into each model; the relay table carries 73 and 74 in place of 3
// and 4, and the framed tables use 131 to 138.
const std::vector<CommandCode> kPlainCommands = {{1, 2}, {2, 1},  {3, 2}, {4, 1},
                                                 {9, 2}, {10, 1}, {7, 2}, {8, 1}};
const std::vector<CommandCode> kRelayCommands = {{1, 2}, {2, 1}, {9, 2},  {10, 1},
                                                 {7, 2}, {8, 1}, {73, 2}, {74, 1}};
const std::vector<CommandCode> kInputCommands = {{1, 2}, {2, 1}, {3, 2}, {4, 1}};
const std::vector<CommandCode> kFramedCommands = {{135, 2}, {136, 1}, {133, 2}, {134, 1},
                                                  {137, 2}, {138, 1}, {131, 2}, {132, 1}};
const std::vector<CommandCode> kFramedInputCommands = {{135, 2}, {136, 1}, {133, 2}, {134, 1}};
const std::vector<CommandCode> kChannelCommands = {{81, 2}, {82, 1}};

const std::vector<std::string> kThreeOutputNames = {"R", "D", "L"};
const std::vector<std::string> kTwoOutputNames = {"R", "L"};
const std::vector<std::string> kNumberedOutputNames = {"Выход 1", "Выход 2", "Выход 3", "Выход 4"};

// The three-output shape: kind 1 reports every loop, and its minimum output size is four times the
// loop count, giving 32 for 8 loops and 16 for 4.
ControlPanelModel R6Like(std::string_view typeId, int loops) {
    return {.typeId = typeId,
            .parameters = PanelParameterSet::ThreeOutputs,
            .commands = PanelCommandSet::Plain,
            .loops = loops,
            .outputs = 3,
            .delayedAlarm = DelayedAlarmByte::Negated,
            .power = PowerLayout::ThreeChecks,
            .commandTable = kPlainCommands,
            .takesFreeLoopWindow = true,
            .reportedLoops = loops,
            .loopListMinimum = 4 * loops,
            .outputQuery = OutputQuery::RemoteControl,
            .outputNames = kThreeOutputNames};
}

// Framed variants keep the R6 query behaviour but use records 131 to 138, send the delayed alarm
// unnegated and add the inversion piece to outputs.
ControlPanelModel FramedLike(std::string_view typeId, int loops) {
    ControlPanelModel model = R6Like(typeId, loops);
    model.commands = PanelCommandSet::Framed;
    model.delayedAlarm = DelayedAlarmByte::Plain;
    model.outputInversion = true;
    model.commandTable = kFramedCommands;
    return model;
}

// The two-output base with four loops; outputQuery keeps its default None, so kind 4 is not
// answered.
ControlPanelModel InputsLike(std::string_view typeId) {
    return {.typeId = typeId,
            .parameters = PanelParameterSet::TwoOutputs,
            .commands = PanelCommandSet::Plain,
            .loops = 4,
            .outputs = 2,
            .delayedAlarm = DelayedAlarmByte::Plain,
            .power = PowerLayout::MainsAndVoltage,
            .commandTable = kInputCommands,
            .takesFreeLoopWindow = true,
            .reportedLoops = 4,
            .loopListMinimum = 16};
}

// The only row with the relay flag, which adds two parameters written with command 73.
ControlPanelModel Drv05_02() {
    ControlPanelModel model = R6Like("PKP.DRV.05.02", 8);
    model.relay = true;
    model.outputInversion = true;
    model.commandTable = kRelayCommands;
    return model;
}

// Keeps the two-output table but takes the full plain command table and answers kind 4 like the R6
// models.
ControlPanelModel N3() {
    ControlPanelModel model = InputsLike("PKP.Irvak.N3");
    model.delayedAlarm = DelayedAlarmByte::Negated;
    model.commandTable = kPlainCommands;
    model.outputQuery = OutputQuery::RemoteControl;
    model.outputNames = kTwoOutputNames;
    return model;
}

// No write commands and an empty kind 1 list, while the parameter table stays the two-output one.
ControlPanelModel Lmr01() {
    ControlPanelModel model = InputsLike("PKP.LMR.01");
    model.commandTable = {};
    model.takesFreeLoopWindow = false;
    model.reportedLoops = 0;
    return model;
}

// The framed two-output variant; its parameter table then gets codes 135, 133, 137 and 131 from
// CommandsOf.
ControlPanelModel L3_02() {
    ControlPanelModel model = InputsLike("PKP.Irvak.L3.02");
    model.commands = PanelCommandSet::Framed;
    model.commandTable = kFramedInputCommands;
    return model;
}

// The PV panels have no loops: kind 1 reports an empty list.
ControlPanelModel Pv(std::string_view typeId) {
    // Parameter set None gives these rows an empty parameter table.
    return {.typeId = typeId, .loopListMinimum = 32};
}

// The analogue-channel model: the channel command set, no delayed-alarm byte, and all four outputs
// reported for kind 4.
ControlPanelModel Tolb() {
    return {.typeId = "PKP.TOLB",
            .parameters = PanelParameterSet::Channels,
            .commands = PanelCommandSet::Channels,
            .loops = 8,
            .outputs = 4,
            .delayedAlarm = DelayedAlarmByte::Absent,
            .power = PowerLayout::ThreeChecks,
            .commandTable = kChannelCommands,
            .loopListMinimum = 32,
            .outputQuery = OutputQuery::All,
            .outputNames = kNumberedOutputNames};
}

// std::array fills missing initialisers with default rows, so the size must follow the row count
// when models are added.
const std::array<ControlPanelModel, 16> kModels = {
    R6Like("PKP.Irvak.R6", 8),
    R6Like("PKP.Irvak.R6.02", 8),
    R6Like("PKP.Irvak.R6CDMA", 8),
    R6Like("PKP.Irvak.R6CDMA.02", 8),
    R6Like("PKP.Irvak.R3.02", 4),
    Drv05_02(),
    N3(),
    InputsLike("PKP.Irvak.L3"),
    Lmr01(),
    Pv("PKP.PV.01"),
    Pv("PKP.PV.02"),
    FramedLike("PKP.Irvak.W6.01", 8),
    FramedLike("PKP.Irvak.R3.03", 4),
    FramedLike("PKP.Irvak.R6.03", 8),
    L3_02(),
    Tolb(),
};

// The write commands that carry each block in the model's command set.
struct BlockCommands {
    int loops;
    int power;
    int tamper;
    int outputs;
};

// Only Framed maps to 135, 133, 137 and 131; Plain, Channels and None all get 1, 3, 9 and 7.
BlockCommands CommandsOf(PanelCommandSet set) {
    if (set == PanelCommandSet::Framed) {
        return {135, 133, 137, 131};
    }
    return {1, 3, 9, 7};
}

// Marks parameters that are given no write command.
constexpr int kNoCommand = -1;
constexpr int kRelayCommand = 73;
constexpr int kChannelCommand = 81;
// The group id of the channel parameters; it has no entry among the group names below.
constexpr int kChannelGroup = 1280;

// Output defaults are indexed by output position, and the two-output models take entries 0 and 2.
const std::array<std::string, 4> kOutputDefaults = {"0;0;300;", "0;1;0;", "0;2;0;", "0;3;0;"};
constexpr const char* kChannelDefault = "0;0;1;1.000;0.000;4.000;1.000;";

}  // namespace

std::span<const ControlPanelModel> ControlPanelModels() {
    return kModels;
}

const ControlPanelModel* FindControlPanelModel(std::string_view typeId) {
    return FindModel(std::span<const ControlPanelModel>(kModels), typeId);
}

ParameterTable MakeControlPanelParameters(const ControlPanelModel& model) {
    ParameterTable table;
    // The PV rows stop here with an empty table.
    if (model.parameters == PanelParameterSet::None) {
        return table;
    }
    bool twoOutputs = model.parameters == PanelParameterSet::TwoOutputs;
    bool channels = model.parameters == PanelParameterSet::Channels;
    BlockCommands command = CommandsOf(model.commands);
    // Sized once for the largest table (every object builds one): two settings, eight loops,
    // three power checks, four extras, four outputs and the measuring channels with their power.
    table.parameters.reserve(2 + 8 + 3 + 4 + 4 + 1 + kMeasuringChannels);
    table.groups = {{256, "Настройки конфигурации"},
                    {512, "Контроль питания"},
                    {768, "Дополнительно"},
                    {1024, "Выходы управления"}};
    // Each parameter is appended with its id, group, write code and default text; the remaining
    // members are the same for all.
    auto add = [&](int id, int group, int code, std::string value) {
        table.parameters.push_back({id, group, code, std::move(value), "", 1, {}});
    };
    // On the channel model the event delay has neither a write command nor a default.
    add(kEventDelay, 256, channels ? kNoCommand : command.loops, channels ? "" : "1");
    add(kFirstLoopNumber, 256, kNoCommand, "");
    // The channel model keeps eight loop parameters; only the two-output set has four.
    int loopParameters = twoOutputs ? 4 : 8;
    for (int i = 0; i < loopParameters; ++i) {
        add(kFirstLoop + i, 256, command.loops, "");
    }
    // Power checks share the power block's command: 3 in the plain set, or 133 in the framed one.
    add(kMainsCheck, 512, command.power, "1");
    add(kBatteryCheck, 512, command.power, "1");
    if (!twoOutputs) {
        add(kBatteryVoltageCheck, 512, command.power, "1");
    }
    add(kTamperControl, 768, command.tamper, channels ? "" : "1");
    if (!channels) {
        // The delayed alarm gets the loops command, like the loop parameters.
        add(kDelayedAlarm, 768, command.loops, "0");
    }
    if (model.relay) {
        add(kRelayTactic, 768, kRelayCommand, "0");
        add(kRelayInversion, 768, kRelayCommand, "0");
    }
    // The two-output models have outputs 1 and 3 of the others ("R" and "L").
    std::vector<int> outputDefaults = twoOutputs ? std::vector<int>{0, 2}
                                      : channels ? std::vector<int>{0, 1, 2, 3}
                                                 : std::vector<int>{0, 1, 2};
    // k numbers the model's outputs, while outputDefaults[k] picks the default; on two-output
    // models output 1 (k = 1) takes entry 2.
    for (size_t k = 0; k < outputDefaults.size(); ++k) {
        add(kFirstOutput + static_cast<int>(k), 1024, command.outputs,
            kOutputDefaults[static_cast<size_t>(outputDefaults[k])]);
    }
    // Only the channel model adds the system power and the four channel parameters, all under
    // command 81 and group 1280.
    if (channels) {
        add(kSystemPower, kChannelGroup, kChannelCommand, "1");
        for (int j = 0; j < kMeasuringChannels; ++j) {
            add(kFirstChannel + j, kChannelGroup, kChannelCommand, kChannelDefault);
        }
    }
    return table;
}

}  // namespace panel
