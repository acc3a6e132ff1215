/*
 * One class serves every control-panel model, driven by the model row found by type id. The
 * constructor binds that row, registers a parameter-table builder and the model's command table,
 * then registers block codecs chosen by the model's command set. Each codec lambda captures copies
 * of the model fields it needs. Query dispatches three host query kinds to the loop-number and
 * output helpers; these read the current parameter values and the model row. Loop windows depend
 * on sibling panels' loop numbers fetched through a host callback.
 */
#include "panel/devices/ControlPanelDevices.h"

#include "panel/codecs/ChannelBlock.h"
#include "panel/codecs/FramedPanelBlocks.h"
#include "panel/codecs/ListValue.h"
#include "panel/codecs/LoopWindows.h"
#include "panel/codecs/ModelLookup.h"
#include "panel/codecs/PanelBlocks.h"
#include "panel/codecs/PanelIds.h"
#include "panel/devices/QueryOutput.h"

using namespace panel;

// model_ is bound after the CPanelDevice base exists, so GetTypeId can be called here. The table
// lambda captures this and reads model_ only when it runs.
CControlPanelDevice::CControlPanelDevice(Allocator& allocator)
    : CPanelDevice(allocator), model_(RequireModel(ControlPanelModels(), GetTypeId())) {
    AddParameterTable([&] { return MakeControlPanelParameters(model_); });
    SetCommandTable(model_.commandTable);
    AddBlocks();
}

// Framed panels get four codec pairs (135/136, 133/134, 137/138, 131/132) and return, so they
// never get the plain blocks. Channels adds 81/82 and falls through to the plain blocks. Plain
// gets only the plain blocks, and None gets no codec at all.
void CControlPanelDevice::AddBlocks() {
    const ControlPanelModel& m = model_;
    switch (m.commands) {
        case PanelCommandSet::Framed: {
            int loops = m.loops;
            // The power record takes a flag that is true only for the three-check layout.
            bool battery = m.power == PowerLayout::ThreeChecks;
            OutputRecordFormat outputs = {m.outputs, m.outputInversion};
            AddCodec(
                135, 136,
                [loops](auto& v, auto b, auto& l) { return BuildLoopRecord(v, loops, b, l); },
                [loops](auto& v, auto a, auto& l) { return ParseLoopRecord(v, loops, a, l); });
            AddCodec(
                133, 134,
                [battery](auto& v, auto b, auto& l) { return BuildPowerRecord(v, battery, b, l); },
                [battery](auto& v, auto a, auto& l) { return ParsePowerRecord(v, battery, a, l); });
            AddCodec(137, 138, BuildTamperRecord, ParseTamperRecord);
            AddCodec(
                131, 132,
                [outputs](auto& v, auto b, auto& l) { return BuildOutputRecord(v, outputs, b, l); },
                [outputs](auto& v, auto a, auto& l) {
                    return ParseOutputRecord(v, outputs, a, l);
                });
            return;
        }
        case PanelCommandSet::Channels:
            AddCodec(81, 82, BuildChannelBlock, ParseChannelBlock);
            break;
        case PanelCommandSet::Plain:
            break;
        case PanelCommandSet::None:
            return;
    }
    // The plain blocks 1/2, 3/4, 9/10 and 7/8 follow, built from copies of the model fields.
    LoopBlockFormat loops = {m.loops, m.delayedAlarm};
    PowerLayout power = m.power;
    // The inversion flag chooses between two piece counts for the output block rather than being
    // passed on as a flag.
    OutputBlockFormat outputs = {
        m.outputs, m.outputInversion ? pkp::kOutputPiecesWithInversion : pkp::kOutputPieces};
    AddCodec(
        1, 2, [loops](auto& v, auto b, auto& l) { return BuildLoopBlock(v, loops, b, l); },
        [loops](auto& v, auto a, auto& l) { return ParseLoopBlock(v, loops, a, l); });
    AddCodec(
        3, 4, [power](auto& v, auto b, auto& l) { return BuildPowerBlock(v, power, b, l); },
        [power](auto& v, auto a, auto& l) { return ParsePowerBlock(v, power, a, l); });
    AddCodec(9, 10, BuildTamperBlock, ParseTamperBlock);
    AddCodec(
        7, 8, [outputs](auto& v, auto b, auto& l) { return BuildOutputBlock(v, outputs, b, l); },
        [outputs](auto& v, auto a, auto& l) { return ParseOutputBlock(v, outputs, a, l); });
    // The relay block 73/74 is added only for models that have a relay. The "PKP.DRV.05.02" table
    // is the one whose 771 and 772 parameters use command 73.
    if (m.relay) {
        AddCodec(73, 74, BuildRelayBlock, ParseRelayBlock);
    }
}

bool CControlPanelDevice::Query(PluginQuery& query) {
    switch (query.kind) {
        case kPluginQueryAdjust:
            return TakeFirstLoopNumber();
        case kPluginQueryIntList:
            return ReportLoopNumbers(query);
        case kPluginQueryOutputRecords:
            return ReportOutputs(query);
        default:
            // Unknown query kinds report success and write nothing.
            return true;
    }
}

bool CControlPanelDevice::CollectSiblingLoopNumbers(std::vector<int>& numbers) const {
    return AskHostForInts(kHostCodeSiblingLoops, numbers);
}

// The callback's result is not looked at; by its contract a failure appends nothing, so windows
// are then sought among no sibling numbers.
void CControlPanelDevice::FindFreeLoopWindows(std::vector<int>& starts) const {
    std::vector<int> siblings;
    CollectSiblingLoopNumbers(siblings);
    starts = panel::FindFreeLoopWindows(std::move(siblings), model_.loops);
}

void CControlPanelDevice::ListLoopNumbers(std::vector<int>& numbers) const {
    numbers = panel::ListLoopNumbers(GetInt(Values(), pkp::kFirstLoopNumber), model_.loops);
}

// Always returns true. Models without the flag are left alone, and when no window is free the
// first loop number stays as it was; otherwise the lowest start is taken.
bool CControlPanelDevice::TakeFirstLoopNumber() {
    if (!model_.takesFreeLoopWindow) {
        return true;
    }
    std::vector<int> starts;
    FindFreeLoopWindows(starts);
    if (!starts.empty()) {
        SetParameterInt(pkp::kFirstLoopNumber, starts.front(), true);
    }
    return true;
}

// Fails when there is no output buffer or it is smaller than the model's minimum. A model with
// reportedLoops of zero still succeeds, writing an empty list; the count used is reportedLoops,
// which may differ from loops.
bool CControlPanelDevice::ReportLoopNumbers(PluginQuery& query) const {
    if (query.output == nullptr ||
        query.outputSize < static_cast<uint32_t>(model_.loopListMinimum)) {
        return false;
    }
    std::vector<int32_t> numbers;
    if (model_.reportedLoops > 0) {
        numbers =
            panel::ListLoopNumbers(GetInt(Values(), pkp::kFirstLoopNumber), model_.reportedLoops);
    }
    return WriteQueryInts(query, numbers);
}

// With None nothing is written and the call succeeds. With All every named output is reported.
// Otherwise an output is reported only when item 1 of its list parameter (kFirstOutput + k) equals
// the remote-control strategy.
bool CControlPanelDevice::ReportOutputs(PluginQuery& query) const {
    if (model_.outputQuery == OutputQuery::None) {
        return true;
    }
    std::vector<ControlOutputRecord> records;
    for (int k = 0; k < static_cast<int>(model_.outputNames.size()); ++k) {
        bool remote =
            GetListItemInt(Values(), pkp::kFirstOutput + k, 1) == pkp::kRemoteControlStrategy;
        if (model_.outputQuery == OutputQuery::All || remote) {
            records.push_back(MakeOutputRecord(k, model_.outputNames[static_cast<size_t>(k)]));
        }
    }
    return WriteQueryRecords(query, records);
}
