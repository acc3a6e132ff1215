// The look-ups over a transmitter's family that the context menu's commands use.
#include <algorithm>

#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"

namespace {

// Null counts as no transmitter, so each look-up below returns false for it before touching the
// list.
bool IsTransmitter(const CDeviceObject* object) {
    return object != nullptr && object->GetKind() == kDeviceKindSpi;
}

}  // namespace

// Appends to numbers without clearing it; CollectRelatedObjects holds the list lock while it
// gathers, and the addresses are read after it returns.
bool CDeviceHelper::CollectPartitionNumbers(CDeviceObject* transmitter,
                                            std::vector<int32_t>& numbers) const {
    if (!IsTransmitter(transmitter)) {
        return false;
    }
    std::vector<CDeviceObject*> partitions;
    CollectRelatedObjects(transmitter, kDeviceKindPar, partitions);
    for (CDeviceObject* partition : partitions) {
        numbers.push_back(partition->GetAddress());
    }
    return true;
}

bool CDeviceHelper::CollectPanelAndModuleAddresses(CDeviceObject* transmitter,
                                                   std::vector<int32_t>& addresses) const {
    if (!IsTransmitter(transmitter)) {
        return false;
    }
    std::vector<CDeviceObject*> children;
    // Kind -1 takes every child; the loop keeps only panels and extension modules, so partitions
    // and other kinds are left out.
    CollectRelatedObjects(transmitter, -1, children);
    for (CDeviceObject* child : children) {
        if (child->GetKind() == kDeviceKindPkp || child->GetKind() == kDeviceKindExt) {
            addresses.push_back(child->GetAddress());
        }
    }
    return true;
}

bool CDeviceHelper::CollectPanelsWithOutputs(CDeviceObject* transmitter,
                                             std::vector<CDeviceObject*>& panels) const {
    if (!IsTransmitter(transmitter)) {
        return false;
    }
    std::vector<CDeviceObject*> candidates;
    CollectRelatedObjects(transmitter, kDeviceKindPkp, candidates);
    for (CDeviceObject* panel : candidates) {
        std::vector<ControlOutputRecord> records;
        // A panel counts only when the query succeeds and returns at least one record; a failed
        // query skips it like an empty one.
        if (panel->QueryOutputRecords(records) && !records.empty()) {
            panels.push_back(panel);
        }
    }
    return true;
}

std::string CDeviceHelper::GetChildTypeId(std::string_view typeId) {
    const int kind = GetDeviceKindOfTypeId(typeId);
    // The prefix is the kind's own text, so an id whose text does not begin with it yields empty
    // even when its kind is SPI or PAR.
    const std::string_view prefix = GetDeviceKindText(kind);
    // A type id of no known kind counts as a transmitter but has no "SPI" to replace.
    if (!typeId.starts_with(prefix) || (kind != kDeviceKindSpi && kind != kDeviceKindPar)) {
        return {};
    }
    const std::string_view tail = typeId.substr(prefix.size());
    return std::string(GetDeviceKindText(kind == kDeviceKindSpi ? kDeviceKindPar : kDeviceKindPkp))
        .append(tail);
}

void CDeviceHelper::ListDeviceTypes(std::vector<std::string>& typeIds,
                                    std::vector<std::string>& names, int kind,
                                    const std::vector<std::string>* allowed) const {
    std::vector<std::string> allIds;
    std::vector<std::string> allNames;
    modules_.GetModuleLists(allIds, &allNames, nullptr);
    // Stops at the shorter of the two lists, so an id without a name is never listed; results are
    // appended in module order and never cleared.
    for (size_t n = 0; n < allIds.size() && n < allNames.size(); ++n) {
        if (GetDeviceKindOfTypeId(allIds[n]) != kind) {
            continue;
        }
        // The allowed list is searched linearly for each id; a null list allows all.
        if (allowed != nullptr &&
            std::find(allowed->begin(), allowed->end(), allIds[n]) == allowed->end()) {
            continue;
        }
        typeIds.push_back(allIds[n]);
        names.push_back(allNames[n]);
    }
}
