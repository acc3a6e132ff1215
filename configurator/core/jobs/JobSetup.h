#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Thread.h"
#include "jobs/JobUserInterface.h"

class CConnectorDevice;
class CDeviceHelper;
class CDeviceObject;

// The three kinds of connection job; they differ in the texts and the protocol of the set-up.
enum class JobKind { kCommands, kEventLog, kFirmware };

// The key that scrambles a session's authentication packet: the connection password in
// windows-1251, padded with blanks or cut to 8 bytes, read as two little-endian 32-bit words,
// XORed with each other and with the device ID. It is computed for each job and kept nowhere.
uint32_t MakePasswordKey(std::string_view password, int32_t deviceId);

// Whom a job connects to and with what.
struct JobTarget {
    CDeviceObject* object = nullptr;  // the record whose password and phone number are used
    int32_t deviceId = -1;
    std::string password;
    std::string phoneNumber;
};

// How a firmware upload travels on a channel.
struct FirmwareTransport {
    bool softProtocol = false;  // XMODEM to the boot loader, without authentication
    bool removeBodyWhitening = true;
    int blockSize = 0;  // bytes of a firmware block; 0: XMODEM blocks
    bool fillerBlock = false;
};

// The transport of a firmware upload on the channel of that section name, for a control panel
// or another object; an unknown name counts as the Port channel.
FirmwareTransport ChooseFirmwareTransport(std::string_view channelName, bool controlPanel);

// The set-up that every connection job shares, on the thread that starts the job: finds the
// target and its password, chooses the channel named by `Channel` of section `Main` and prepares
// it, aims the connector at the target, starts the job's worker, shows the job's progress until
// it has ended and waits for the worker. Set-up failures are message boxes captioned "Ошибка".
class CJobSetup {
public:
    static constexpr const char* kErrorCaption = "Ошибка";

    // Neither is owned; both must outlive the set-up.
    CJobSetup(CDeviceHelper& helper, CJobUserInterface& ui, JobKind kind);

    // A transmitter connects with its own DeviceID and password, a control panel's firmware
    // upload with the serial number given and the panel's password, any other object with its
    // transmitter's. False, without a message, when the transmitter is not in the list.
    bool FindTarget(CDeviceObject* object, std::optional<int32_t> serialNumber,
                    JobTarget& target) const;
    // Chooses and prepares the channel; false after a message box when it cannot serve, or when
    // the target has no DeviceID (-1) to be addressed by.
    bool ChooseChannel(const JobTarget& target);
    // Makes the channel the connector's, with a fresh protocol object (the firmware-mode one
    // when asked), empties the message queue and sets the answer time-out, the device ID and
    // the password key.
    void PrepareSession(const JobTarget& target, bool softProtocol = false);
    // Starts the worker, runs the job's progress until the job has ended and waits for the
    // worker. True when the progress showed a failure line.
    bool Run(SockTools::Win32::CThread& worker, const JobProgressOptions& options);

    // The section name of the channel the job runs on.
    std::string GetChannelName() const;

private:
    CDeviceHelper& helper_;
    CJobUserInterface& ui_;
    const JobKind kind_;
    CConnectorDevice* channel_ = nullptr;
};
