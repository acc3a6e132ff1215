#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/codecs/BlockLayout.h"

// The configuration blocks of the transmitters, as layouts of the block engine (BlockLayout.h):
// a device class builds a block by its write code with EncodeBlock and takes the answer of the
// next code with DecodeBlock. Blocks of the newer command set (write codes 141 to 161) open with
// the marker 0xAA; those of the older set (13 to 57) have none. Parsing an answer sets or clears
// the block's channel bit in parameter 257 with notification.
namespace SpiCodecs {

// Connection password, write only: 141 (24 bytes: 0xAA, the password's first eight windows-1251
// characters padded with blanks, zeros) or 13 (8 bytes: the eight padded characters).
enum class PasswordBlock { k141, k13 };
size_t GetPasswordBlockSize(PasswordBlock block);
bool EncodePassword(PasswordBlock block, std::string_view password, std::span<uint8_t> buffer,
                    uint32_t* length);

// SIM cards, parameters 3841 to 3846: 143/144 (160 bytes: float balance thresholds, 15-character
// USSD requests, 4-character PINs; an empty PIN sends the default PIN of EncodeOptions), 25/26
// (24 bytes: byte thresholds, 5-character USSD requests and PINs) and the PV series' 25/26 (the
// same without the PINs).
enum class SimBlock { k143, k25, k25Pv };
const BlockCodecs::BlockLayout& GetLayout(SimBlock block);

// TCP/IP, channel bit 0: 145/146 (256 bytes: test period 4353, suppression control 4354,
// connections 515 to 518, GPRS logins, passwords and access points 769 to 771 and 1025 to 1027);
// the PV series' 145/146 (connections 514 to 517, no suppression byte); 15/16 (143 bytes:
// addresses 513 and 514, ports 515 and 516, the same texts, and at byte 142 the suppression
// switch 518), the same without byte 142 (CDMA models, N3, PV-01), and the variant of the LMR
// model that sends an address which does not convert as 0.
enum class TcpIpBlock { k145, k145Pv, k15, k15WithoutSuppression, k15Lmr };
const BlockCodecs::BlockLayout& GetLayout(TcpIpBlock block);

// SMS, channel bit 2, telephones 1793 and 2049: 147/148 (128 bytes) or 19/20 (33 bytes).
enum class SmsBlock { k147, k19 };
const BlockCodecs::BlockLayout& GetLayout(SmsBlock block);

// DATA, channel bit 1, telephones 1281, 1282, 1537, 1538: 149/150 (128 bytes) with the modem
// protocol at byte 2 from 6657 (k149), from 6145 (the PV series) or without it (L3-02); 17/18
// (66 bytes).
enum class DataBlock { k149, k149Pv, k149WithoutProtocol, k17 };
const BlockCodecs::BlockLayout& GetLayout(DataBlock block);

// VOICE, channel bit 3, test period 4609 in minutes (sent in seconds), telephones 4865, 4866,
// 5121, 5122: 151/152 (128 bytes) or 37/38 (67 bytes).
enum class VoiceBlock { k151, k37 };
const BlockCodecs::BlockLayout& GetLayout(VoiceBlock block);

// DTMF over GSM, 21/22 (66 bytes, channel bit 4, telephones 2817, 2818, 3073, 3074) and over
// the PSTN line, 23/24 (65 bytes, channel bit 5, telephones 3329, 3330, 3585, 3586).
const BlockCodecs::BlockLayout& GetDtmfGsmLayout();
const BlockCodecs::BlockLayout& GetDtmfPstnLayout();

// Ethernet, 153/154 (192 bytes): local address 5633, mask 5634, gateway 5635, DNS servers 5636
// and 5637, test period 5889, connections 5378 to 5381. The transmitters carry it in channel bit
// 4 of parameter 257; the Ethernet extension module in bit 0.
inline constexpr int kEthernetChannelBit = 4;
BlockCodecs::BlockLayout GetEthernetLayout(int channelBit);

// PSTN line, 155/156 (128 bytes): object number 6145 (signed 32-bit), exchange protocol 6146,
// line speed 6147, four 15-character telephones 6401 to 6404 in 24-byte fields. The
// transmitters carry it in channel bit 5; the Ethernet extension module in bit 1.
inline constexpr int kPstnLineChannelBit = 5;
BlockCodecs::BlockLayout GetPstnLineLayout(int channelBit);

// Serial interface and radio tables, 157/158 (1024 bytes, L3-02): protocol 5377, data bits
// 5379, parity 5380, stop bits 5381, speed 5378 (signed 32-bit), time-out 5382, then the tables
// of RadioTables.h for the protocol.
const BlockCodecs::BlockLayout& GetInterfaceLayout();

// PV series: serial interface 55/56 (16 bytes: data bits 5379, parity 5380, stop bits 5381,
// speed 5378), connection times 57/58 (16 bytes: type 4099, attempts 4100, seconds between
// attempts 4101, hold time 4102, set-up period 4103) and the transit connection 161/162 (128
// bytes, channel bit 3: set-up period 5889, connections 5633 and 5634).
const BlockCodecs::BlockLayout& GetPvInterfaceLayout();
const BlockCodecs::BlockLayout& GetConnectionTimesLayout();
const BlockCodecs::BlockLayout& GetTransitLayout();

}  // namespace SpiCodecs
