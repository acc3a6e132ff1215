#pragma once

#include "jobs/CommandJobHost.h"
#include "jobs/TransferJobHost.h"

class CDeviceHelper;
class CUserInterface;

// The device helper as the host of a command job: each call goes to the helper, which locks its
// object list for it.
class CHelperCommandHost : public CCommandJobHost {
public:
    explicit CHelperCommandHost(CDeviceHelper& helper) : helper_(helper) {}

    CConnector& GetConnector() override;
    int GetAnswerTimeoutMs() const override;
    const CObjectModuleManager& GetModuleManager() const override;
    CDeviceObject* FindObject(int32_t objectId) const override;
    CDeviceObject* FindChild(int32_t pid, int32_t address, int kind) const override;
    CDeviceObject* GetMasterTransmitter(CDeviceObject* object) const override;
    int32_t GetPartitionMasterAddress(CDeviceObject* partition) const override;
    void CollectRelatedObjects(CDeviceObject* object, int kind,
                               std::vector<CDeviceObject*>& objects) const override;
    CDeviceObject* CreateObject(std::string_view typeId, std::string& lackOfMemory) override;
    void RemoveObjectTree(CDeviceObject* transmitter, bool skipUnlisted,
                          std::string& lackOfMemory) override;
    void RemoveObject(CDeviceObject* object, std::string& lackOfMemory) override;
    bool SaveObject(CDeviceObject* object, std::string& lackOfMemory) override;

private:
    CDeviceHelper& helper_;
};

// The device helper as the host of an event-log download or a firmware upload: its connector,
// one command to address 0 with the helper's answer time-out, and the user's answer.
class CHelperTransferHost : public CTransferJobHost {
public:
    CHelperTransferHost(CDeviceHelper& helper, CUserInterface& ui) : helper_(helper), ui_(ui) {}

    CConnector& GetConnector() override;
    bool RunSimpleCommand(int code, std::span<const uint8_t> request, std::span<uint8_t> answer,
                          size_t& answerLength) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;

private:
    CDeviceHelper& helper_;
    CUserInterface& ui_;
};
