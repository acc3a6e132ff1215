#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/codecs/BlockLayout.h"
#include "plugin_framework/Device.h"
#include "transmitter/codecs/TransmitterBlocks.h"
#include "transmitter/devices/ParameterTable.h"
#include "transmitter/devices/TransmitterModel.h"

// Tables shared by several transmitter models.

// The notification blocks of command set 141 to 152: SIM 143, TCP/IP 145, SMS 147, DATA 149 (in
// the given variant) and VOICE 151.
std::vector<BlockCodecs::BlockLayout> CommandSet141Blocks(SpiCodecs::DataBlock data);
// The blocks of command set 13 to 38 with the given TCP/IP variant: TCP/IP 15, DATA 17, SMS 19,
// DTMF 21 and 23, SIM 25, VOICE 37.
std::vector<BlockCodecs::BlockLayout> CommandSet13Blocks(SpiCodecs::TcpIpBlock tcpIp);

// The groups 256 to 5120 that every transmitter table opens with; group 4352 is captioned
// `connectionTestCaption` ("Контроль соединения" in command set 141, else "Тестирование").
void AddCommonGroups(CDevice& device, std::string_view connectionTestCaption);

// Runs of parameter rows that several tables share, in table order.
extern const std::span<const ParameterSpec> kChannelRows141;   // 769 to 2049: GPRS texts (145),
                                                               // DATA (149) and SMS (147) phones
extern const std::span<const ParameterSpec> kChannelRows13;    // the same with 15, 17 and 19
extern const std::span<const ParameterSpec> kDtmfRows;         // 2817 to 3586 (21, 23)
extern const std::span<const ParameterSpec> kSimRows143;       // 3841 to 3846 (143)
extern const std::span<const ParameterSpec> kSimRows25;        // 3841 to 3846 (25)
extern const std::span<const ParameterSpec> kPasswordSlotRow;  // 4097
extern const std::span<const ParameterSpec> kVoiceRows151;     // 4609 to 5122 (151)
extern const std::span<const ParameterSpec> kVoiceRows37;      // 4609 to 5122 (37)

// The parameter table of the command-set-13 models; `testPeriod` is the default of 4353.
void AddCommandSet13Parameters(CDevice& device, std::string_view testPeriod);

// Command tables.
extern const std::span<const CommandTableEntry> kCommandSet13Commands;  // L3, R6 ... LMR-01
extern const std::span<const CommandTableEntry> kGsm03Commands;         // R3-03, R6-03
extern const std::span<const CommandTableEntry> kW601Commands;
extern const std::span<const CommandTableEntry> kL302Commands;

// Name tables: the type ids a user may add below the transmitter.
extern const std::span<const std::string_view> kNoNames;
extern const std::span<const std::string_view> kPartitionNames;  // PAR.DRV.05.01, .02
extern const std::span<const std::string_view> kR603Names;
extern const std::span<const std::string_view> kR303Names;
extern const std::span<const std::string_view> kR6Names;  // also R6-02, R6CDMA-02, N3
extern const std::span<const std::string_view> kR302Names;
extern const std::span<const std::string_view> kPvNames;
