/*
 * Saves the XML settings of a transmitter's related children of the rebuilt kinds before they are
 * rebuilt, keyed by kind, type ID, address and partition. Gives each saved item back to a new
 * child at the same place. Keep must run before Restore. Restore moves a matched item out, so each
 * saved item is loaded into at most one child.
 */
#include "jobs/KeptChildren.h"

#include <tinyxml.h>

#include "base/CodeTables.h"
#include "devices/DeviceObject.h"
#include "jobs/CommandJobHost.h"

namespace {

bool IsRebuiltKind(int kind) {
    return kind == kDeviceKindPar || kind == kDeviceKindPkp || kind == kDeviceKindExt;
}

// Only a control panel's place includes its partition.
int32_t PartitionOfPlace(int kind, int32_t partition) {
    return kind == kDeviceKindPkp ? partition : 0;
}

}  // namespace

CKeptChildren::CKeptChildren() = default;
CKeptChildren::~CKeptChildren() = default;

void CKeptChildren::Keep(const CCommandJobHost& host, CDeviceObject* transmitter) {
    std::vector<CDeviceObject*> children;
    host.CollectRelatedObjects(transmitter, -1, children);
    for (CDeviceObject* child : children) {
        const int kind = child->GetKind();
        if (!IsRebuiltKind(kind)) {
            continue;
        }
        // For kinds other than kDeviceKindPkp the partition is stored as 0. Children at the same
        // address then match whatever their partition was.
        Kept kept{child->GetTypeId(), kind, child->GetAddress(),
                  PartitionOfPlace(kind, child->GetPartition()),
                  std::make_unique<TiXmlElement>("listitem")};
        // Values its plug-in has no memory to tell would be lost with the child: that throws.
        child->SaveToXml(kept.item.get(), false);
        kept_.push_back(std::move(kept));
    }
}

bool CKeptChildren::Restore(CDeviceObject* child, int32_t address, int32_t partition) {
    const int kind = child->GetKind();
    partition = PartitionOfPlace(kind, partition);
    for (Kept& kept : kept_) {
        if (kept.item != nullptr && kept.kind == kind && kept.typeId == child->GetTypeId() &&
            kept.address == address && kept.partition == partition) {
            // Moving the item out leaves a null pointer, so a second child at the same place does
            // not load it again.
            const std::unique_ptr<TiXmlElement> item = std::move(kept.item);
            return child->LoadFromXml(item.get(), false);
        }
    }
    // With no saved match there is nothing to load, and that counts as success.
    return true;
}
