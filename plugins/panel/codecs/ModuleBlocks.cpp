/*
 * Builds module command blocks from parameter values and parses device answers back into them. The
 * LAN module uses the transmitters' Ethernet and PSTN-line layouts, chosen by its own channel
 * bits. The Ethernet and phone modules use field tables kept here. All of these go through
 * BuildFieldBlock and ParseFieldBlock, so each block is written and read with one layout. The
 * radio module's block is filled by hand: marker, protocol number, then the radio tables over the
 * interface-block span.
 */
#include "panel/codecs/ModuleBlocks.h"

#include <vector>

#include "common/codecs/BlockFields.h"
#include "common/codecs/RadioTables.h"
#include "panel/codecs/BlockBuffer.h"
#include "panel/codecs/PanelBlocks.h"
#include "transmitter/codecs/TransmitterBlocks.h"

namespace panel {

using namespace BlockCodecs::Fields;
using BlockCodecs::BlockLayout;
using BlockCodecs::Field;

namespace {

// "EXT.ETHERNET": deliver events, test period, five addresses, port range.
constexpr Field kEthernetFields[] = {
    U8(0, 257),               // deliver events
    U16(1, 1025),             // test period in seconds
    Ipv4(3, 769),             // own address
    Ipv4(7, 770),             // network mask
    Ipv4(11, 771),            // gateway
    Ipv4(15, 513),            // receiver address 1
    Ipv4(19, 514),            // receiver address 2
    U16(23, 515),             // first port of the range
    PortCount(25, 516, 515),  // further ports up to the last one
};
// The fields sit back to back: one byte at 0, two at 1, five four-byte addresses from 3 to 22, the
// first port at 23 and the port count from 25, all inside the 32-byte block.
constexpr BlockLayout kEthernetModule = PlainBlock(kEthernetModuleBlockSize, 53, kEthernetFields);

// "EXT.PX": deliver events, speed, object number, two telephone numbers.
constexpr Field kPhoneFields[] = {
    U8(0, 257),      // deliver events
    U8(1, 513),      // speed choice
    U16(2, 258),     // object number
    Phone(8, 514),   // telephone 1
    Phone(24, 515),  // telephone 2
};
// Bytes 4 to 7 belong to no field; the telephone fields start at 8 and 24, 16 bytes apart, and the
// 40-byte block ends 16 bytes after the second.
constexpr BlockLayout kPhoneModule = PlainBlock(kPhoneModuleBlockSize, 23, kPhoneFields);

// The fixed-extent spans below treat the whole module block as the interface block, which holds
// only while the two sizes are equal.
static_assert(kRirovidModuleBlockSize == BlockCodecs::kInterfaceBlockSize);
constexpr size_t kProtocolAt = 1;

}  // namespace

bool EncodeLanModuleEthernet(const CParameterAccess& values, std::span<uint8_t> buffer,
                             uint32_t& length) {
    // Bit 0 of parameter 257 selects this module's Ethernet channel in the shared layout; the
    // PSTN-line pair passes bit 1 instead.
    return BuildFieldBlock(SpiCodecs::GetEthernetLayout(kLanModuleEthernetBit), values, buffer,
                           length);
}

bool DecodeLanModuleEthernet(CParameterAccess& values, std::span<const uint8_t> answer,
                             uint32_t& length) {
    return ParseFieldBlock(SpiCodecs::GetEthernetLayout(kLanModuleEthernetBit), values, answer,
                           length);
}

bool EncodeLanModulePstnLine(const CParameterAccess& values, std::span<uint8_t> buffer,
                             uint32_t& length) {
    return BuildFieldBlock(SpiCodecs::GetPstnLineLayout(kLanModulePstnLineBit), values, buffer,
                           length);
}

bool DecodeLanModulePstnLine(CParameterAccess& values, std::span<const uint8_t> answer,
                             uint32_t& length) {
    return ParseFieldBlock(SpiCodecs::GetPstnLineLayout(kLanModulePstnLineBit), values, answer,
                           length);
}

bool EncodeEthernetModule(const CParameterAccess& values, std::span<uint8_t> buffer,
                          uint32_t& length) {
    return BuildFieldBlock(kEthernetModule, values, buffer, length);
}

bool DecodeEthernetModule(CParameterAccess& values, std::span<const uint8_t> answer,
                          uint32_t& length) {
    return ParseFieldBlock(kEthernetModule, values, answer, length);
}

bool EncodePhoneModule(const CParameterAccess& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    return BuildFieldBlock(kPhoneModule, values, buffer, length);
}

bool DecodePhoneModule(CParameterAccess& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    return ParseFieldBlock(kPhoneModule, values, answer, length);
}

bool EncodeRirovidModule(const CParameterAccess& values, std::span<uint8_t> buffer,
                         uint32_t& length) {
    if (!PrepareBlock(buffer, kRirovidModuleBlockSize)) {
        return false;
    }
    buffer[0] = BlockCodecs::kBlockMarker;
    buffer[kProtocolAt] = BlockCodecs::kRadioProtocolStrelets;
    BlockCodecs::EncodeRadioTables(values, BlockCodecs::kRadioProtocolStrelets,
                                   buffer.first<BlockCodecs::kInterfaceBlockSize>());
    length = kRirovidModuleBlockSize;
    return true;
}

bool DecodeRirovidModule(CParameterAccess& values, std::span<const uint8_t> answer,
                         uint32_t& length) {
    // The copy is always the full block, with short answers padded, so the fixed-extent span built
    // from it has the length it claims. length reports the full block whatever the answer's size.
    std::vector<uint8_t> block = CopyAnswer(answer, kRirovidModuleBlockSize);
    BlockCodecs::DecodeRadioTables(
        values, BlockCodecs::kRadioProtocolStrelets,
        std::span<const uint8_t, BlockCodecs::kInterfaceBlockSize>(block.data(), block.size()));
    length = kRirovidModuleBlockSize;
    return true;
}

}  // namespace panel
