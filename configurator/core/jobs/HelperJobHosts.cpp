/*
 * Adapts the device helper to the two job host interfaces. The command host passes each lookup and
 * object operation straight to the helper. Its operations that can run out of memory first clear
 * `lackOfMemory` and then hand the helper a pointer to it for the reason. The transfer host gives
 * the helper's connector, runs one simple command with the helper's answer timeout, and forwards
 * yes/no questions to the user interface.
 */
#include "jobs/HelperJobHosts.h"

#include "devices/DeviceHelper.h"
#include "jobs/SimpleCommand.h"

CConnector& CHelperCommandHost::GetConnector() {
    return helper_.GetConnector();
}

int CHelperCommandHost::GetAnswerTimeoutMs() const {
    return helper_.GetAnswerTimeoutMs();
}

const CObjectModuleManager& CHelperCommandHost::GetModuleManager() const {
    return helper_.GetModuleManager();
}

CDeviceObject* CHelperCommandHost::FindObject(int32_t objectId) const {
    return helper_.FindObject(objectId);
}

CDeviceObject* CHelperCommandHost::FindChild(int32_t pid, int32_t address, int kind) const {
    return helper_.FindChild(pid, address, kind);
}

CDeviceObject* CHelperCommandHost::GetMasterTransmitter(CDeviceObject* object) const {
    return helper_.GetMasterTransmitter(object);
}

int32_t CHelperCommandHost::GetPartitionMasterAddress(CDeviceObject* partition) const {
    return helper_.GetPartitionMasterAddress(partition);
}

void CHelperCommandHost::CollectRelatedObjects(CDeviceObject* object, int kind,
                                               std::vector<CDeviceObject*>& objects) const {
    helper_.CollectRelatedObjects(object, kind, objects);
}

CDeviceObject* CHelperCommandHost::CreateObject(std::string_view typeId,
                                                std::string& lackOfMemory) {
    // Cleared first, so text left over from an earlier call is not read as a new memory failure.
    // The helper fills it only when memory runs out.
    lackOfMemory.clear();
    return helper_.CreateObject(-1, typeId, nullptr, &lackOfMemory);
}

void CHelperCommandHost::RemoveObjectTree(CDeviceObject* transmitter, bool skipUnlisted,
                                          std::string& lackOfMemory) {
    lackOfMemory.clear();
    helper_.RemoveObjectTree(transmitter, skipUnlisted, &lackOfMemory);
}

void CHelperCommandHost::RemoveObject(CDeviceObject* object, std::string& lackOfMemory) {
    lackOfMemory.clear();
    helper_.RemoveObject(object, &lackOfMemory);
}

bool CHelperCommandHost::SaveObject(CDeviceObject* object, std::string& lackOfMemory) {
    lackOfMemory.clear();
    return helper_.SaveObject(object, &lackOfMemory);
}

CConnector& CHelperTransferHost::GetConnector() {
    return helper_.GetConnector();
}

bool CHelperTransferHost::RunSimpleCommand(int code, std::span<const uint8_t> request,
                                           std::span<uint8_t> answer, size_t& answerLength) {
    // The timeout is read from the helper on each call, so a change to the helper's timeout
    // applies to the next command.
    return ::RunSimpleCommand(helper_.GetConnector(), helper_.GetAnswerTimeoutMs(), code, request,
                              answer, answerLength);
}

bool CHelperTransferHost::AskYesNo(const std::string& caption, const std::string& text) {
    return ui_.AskYesNo(caption, text);
}
