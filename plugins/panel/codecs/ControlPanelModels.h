#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "panel/codecs/PanelBlocks.h"
#include "panel/codecs/ParameterTable.h"

namespace panel {

// What sets the control-panel models apart, one table row per plug-in type id.

enum class PanelParameterSet {
    ThreeOutputs,  // the R6 table: 8 loops, three power checks, outputs R, D, L
    TwoOutputs,    // the N3 table: 4 loops, two power checks, outputs R, L
    Channels,      // the analogue-channel panel: R6-like plus the measuring channels
    None,
};

enum class PanelCommandSet {
    Plain,     // the blocks of commands 1 to 10 (and 73/74 with the relay)
    Framed,    // the 0xAA records of commands 131 to 138
    Channels,  // commands 81/82, and 1 to 10 with the 19-byte loop block and four outputs
    None,
};

// Which outputs query kind 4 reports.
enum class OutputQuery {
    None,           // not answered: success, nothing written
    RemoteControl,  // the outputs whose strategy is remote control
    All,            // every output, whatever its strategy
};

struct ControlPanelModel {
    std::string_view typeId;
    PanelParameterSet parameters = PanelParameterSet::None;
    PanelCommandSet commands = PanelCommandSet::None;
    int loops = 0;    // loops carried by the blocks
    int outputs = 0;  // outputs carried by the blocks
    DelayedAlarmByte delayedAlarm = DelayedAlarmByte::Absent;
    PowerLayout power = PowerLayout::ThreeChecks;
    bool relay = false;            // the relay block of commands 73/74
    bool outputInversion = false;  // the outputs page has the "Инверсия" column (a fourth piece)
    std::vector<CommandCode> commandTable = {};
    // Query kinds 0 and 1: whether kind 0 takes the lowest free window, how many loop numbers
    // kind 1 reports (0: an empty list) and the least output size kind 1 accepts.
    bool takesFreeLoopWindow = false;
    int reportedLoops = 0;
    int loopListMinimum = 0;
    OutputQuery outputQuery = OutputQuery::None;
    std::vector<std::string> outputNames = {};
};

// The model of a type id, or null.
const ControlPanelModel* FindControlPanelModel(std::string_view typeId);
std::span<const ControlPanelModel> ControlPanelModels();

// The parameter table of a model, with the command codes of its command set.
ParameterTable MakeControlPanelParameters(const ControlPanelModel& model);

}  // namespace panel
