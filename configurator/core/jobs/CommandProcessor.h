#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "base/Thread.h"

class CCommandJobHost;
class CConnector;
class CDeviceObject;
class CObjectModuleManager;
class CRequestPacket;

// Runs a list of device commands against one transmitter and its child devices on a worker
// thread of its own: opens the connector's channel, checks each target device's type once,
// builds each command's data (from the plug-in, or for the host-side codes from the program),
// carries it, judges the device's result byte, hands the answer back and saves the object. After
// a transmitter's configuration write (27) or read (28) it can run every write or read command
// of the transmitter and its children. Every outcome ends with the connector's device ID at -1,
// which tells the progress dialog that the job has ended.
class CCommandProcessor : public SockTools::Win32::CThread {
public:
    // Holds a command's data and, later, its answer.
    static constexpr size_t kBufferSize = 8192;
    // The most bytes of a block that one piece of a block transfer carries.
    static constexpr size_t kPieceSize = 208;
    // The most configuration records of a command 27 and triples of a command 35.
    static constexpr size_t kMaxConfigurationRecords = 32;
    static constexpr size_t kConfigurationRecordSize = 4;

    // Command codes the processor itself deals with.
    static constexpr int32_t kTypeCheckCode = 14;
    static constexpr int32_t kWriteConfigurationCode = 27;
    static constexpr int32_t kReadConfigurationCode = 28;
    static constexpr int32_t kWriteOutputsCode = 35;
    static constexpr int32_t kBlockWriteCode = 77;
    static constexpr int32_t kBlockReadCode = 78;
    static constexpr int32_t kBlockWriteEndCode = 83;
    static constexpr int32_t kBlockReadStartCode = 84;
    static constexpr int32_t kBlockPieceWriteCode = 85;
    static constexpr int32_t kBlockPieceReadCode = 86;
    // Command masks of the plug-ins' command lists.
    static constexpr uint32_t kReadMask = 1;
    static constexpr uint32_t kWriteMask = 2;

    // `commands` is copied; entries are dropped from the copy while the job runs. With
    // `followUp` a transmitter's successful 27 or 28 is followed by every write or read command
    // of the transmitter and its children.
    // The host is not owned and must outlive the processor.
    CCommandProcessor(CCommandJobHost& host, std::vector<CommandEntry> commands, bool followUp);
    ~CCommandProcessor() override;

    // The type check (command 14): passes when the device at the object's address reports the
    // object's model number; stores the reported version in the object.
    bool CheckDeviceType(CDeviceObject* object);
    // One command: data, transfer, result byte, answer, save.
    bool ExecuteCommand(CDeviceObject* object, const CommandEntry& entry);
    // The data of a host-side code, built in `buffer` (zero-filled by the caller).
    bool BuildHostCommand(CDeviceObject* object, int32_t code, int32_t parameter,
                          std::span<uint8_t> buffer, uint32_t& length);
    // Takes the answer of a host-side code; a read-configuration answer (28) rebuilds the
    // transmitter's part of the tree.
    bool AcceptHostAnswer(CDeviceObject* object, int32_t code, std::span<const uint8_t> data);

    // Codes whose data and answer the program deals with itself, not the plug-in.
    static bool IsHostCommand(int32_t code);
    // Every write (or read) command of the transmitter's children in list order, then of the
    // transmitter itself, as the plug-ins list them; false for a non-transmitter.
    static bool BuildCommandList(const CCommandJobHost& host, CDeviceObject* transmitter,
                                 bool write, std::vector<CommandEntry>& list);
    // The first loaded plug-in type of that device kind whose model number is `model`.
    static bool FindModuleTypeId(const CObjectModuleManager& modules, int kind, uint32_t model,
                                 std::string& typeId);

protected:
    unsigned Run() override;

private:
    // The job: open, the walks, close.
    void RunCommands();
    // Walks the list from the front; with `remember`, notes a transmitter's successful 27 or 28.
    void Walk(bool remember);
    // The address commands to the object go to: a partition's master panel, else its Address.
    int32_t GetTargetAddress(CDeviceObject* object) const;
    void ApplyTimeout();
    // A command packet for the address with its data, sent; false when the transfer failed.
    bool Send(CRequestPacket& packet, int32_t address, int32_t code, std::span<const uint8_t> data);
    bool WriteBlock(int32_t address, std::span<const uint8_t> block, int& result);
    bool ReadBlock(int32_t address, uint32_t& length);
    bool RebuildFromConfiguration(CDeviceObject* transmitter, std::span<const uint8_t> data);
    bool Fail(const std::string& text, int32_t code);
    // Runs a step of the job; memory that runs out in it fails the step with a line that tells
    // it (with the code).
    template <typename Step>
    bool FailOnNoMemory(Step&& step, int32_t code);
    // Saves the object after a step; a save that memory runs out for fails the step with its
    // line (other failed saves are told to the user and let the step succeed).
    bool SaveOrFail(CDeviceObject* object, int32_t code);

    CCommandJobHost& host_;
    CConnector& connector_;
    std::vector<CommandEntry> commands_;
    const bool followUp_;
    std::vector<uint8_t> buffer_;
    // The object of the last entry that had one, and whether its type check passed.
    std::optional<int32_t> lastObjectId_;
    bool lastCheckPassed_ = false;
    // The transmitter's last successful 27 or 28 (object ID and code).
    std::optional<CommandEntry> configuration_;
};
