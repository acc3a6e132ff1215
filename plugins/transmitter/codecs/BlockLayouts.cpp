// The field tables of every transmitter block.
#include <array>

#include "common/codecs/BlockFields.h"
#include "common/codecs/RadioTables.h"
#include "transmitter/codecs/TransmitterBlocks.h"

namespace SpiCodecs {

using namespace BlockCodecs::Fields;
using BlockCodecs::BlockLayout;
using BlockCodecs::Field;
using BlockCodecs::FieldKind;
using BlockCodecs::kInterfaceBlockSize;

namespace {

// Joins two field arrays at compile time, head first and order kept. For example, kTcpIp15Head (4
// fields) joined with GprsTexts(13) (6 fields) gives 10, and PortCount then makes 11.
template <size_t N, size_t M>
constexpr std::array<Field, N + M> Concat(const std::array<Field, N>& head,
                                          const std::array<Field, M>& tail) {
    std::array<Field, N + M> fields{};
    for (size_t i = 0; i < N; ++i) {
        fields[i] = head[i];
    }
    for (size_t i = 0; i < M; ++i) {
        fields[N + i] = tail[i];
    }
    return fields;
}

// Four telephones of 16 bytes, one after the other.
constexpr std::array<Field, 4> Phones(uint16_t offset, int first, int second, int third,
                                      int fourth) {
    // The phones sit 16 bytes apart from the given offset. Phones(16, ...) places them at 16, 32,
    // 48 and 64; Phones(2, ...) places them at 2, 18, 34 and 50.
    return {Phone(offset, first), Phone(offset + 16, second), Phone(offset + 32, third),
            Phone(offset + 48, fourth)};
}

// SIM cards.
constexpr Field kSim143Fields[] = {
    Fraction(8, 3841),  Text(12, 16, 3842), Pin(28, 3845),
    Fraction(72, 3843), Text(76, 16, 3844), Pin(92, 3846),
};
// Byte-packed: a U8 at 0, then a 6-byte text at 1 and a 5-byte text at 7. The second card repeats
// the same shape from 12, ending at 24, the layout's first argument.
constexpr Field kSim25Fields[] = {
    U8(0, 3841),  Text(1, 6, 3842),  Text(7, 5, 3845),
    U8(12, 3843), Text(13, 6, 3844), Text(19, 5, 3846),
};
// The same as kSim25, minus the two 5-byte texts (3845, 3846). Both layouts share the arguments 24
// and 25, so they differ only in which fields are decoded.
constexpr Field kSim25PvFields[] = {
    U8(0, 3841),
    Text(1, 6, 3842),
    U8(12, 3843),
    Text(13, 6, 3844),
};
constexpr BlockLayout kSim143 = MarkedBlock(160, 143, kSim143Fields);
constexpr BlockLayout kSim25 = PlainBlock(24, 25, kSim25Fields);
constexpr BlockLayout kSim25Pv = PlainBlock(24, 25, kSim25PvFields);

// TCP/IP.
// GPRS login, password and access point of the main network, then of the backup network.
constexpr std::array<Field, 6> GprsTexts(uint16_t offset) {
    // Each network takes 16 + 16 + 32 = 64 bytes, so the backup network starts at offset + 64 and
    // the group spans 128 bytes. From 80 it ends at 208; from 13 it ends at 141, where PortCount
    // starts.
    return {Text(offset, 16, 769),       Text(offset + 16, 16, 770),  Text(offset + 32, 32, 771),
            Text(offset + 64, 16, 1025), Text(offset + 80, 16, 1026), Text(offset + 96, 32, 1027)};
}
// The PV list has no U8 at 4 (4354), and its four connections use ids 514–517 instead of 515–518.
// The GPRS group at 80 is the same.
constexpr auto kTcpIp145Fields =
    Concat(std::array{U16(2, 4353), U8(4, 4354), Connection(16, 515), Connection(32, 516),
                      Connection(48, 517), Connection(64, 518)},
           GprsTexts(80));
constexpr auto kTcpIp145PvFields =
    Concat(std::array{U16(2, 4353), Connection(16, 514), Connection(32, 515), Connection(48, 516),
                      Connection(64, 517)},
           GprsTexts(80));
// Shared head of the block-15 layouts: U16 at 1, two addresses at 3 and 7, U16 at 11. It ends at
// 13, where the GPRS texts begin.
constexpr auto kTcpIp15Head = std::array{U16(1, 4353), Ipv4(3, 513), Ipv4(7, 514), U16(11, 515)};
// kTcpIp15 is built from this list plus SuppressionOff at 142, so the two layouts stay identical
// in everything but that last field.
constexpr auto kTcpIp15WithoutSuppressionFields =
    Concat(Concat(kTcpIp15Head, GprsTexts(13)), std::array{PortCount(141, 516, 515)});
constexpr auto kTcpIp15Fields =
    Concat(kTcpIp15WithoutSuppressionFields, std::array{SuppressionOff(142, 518)});
// The same fields and offsets as kTcpIp15, except the two addresses use Ipv4OrZero instead of
// Ipv4.
constexpr auto kTcpIp15LmrFields =
    Concat(Concat(std::array{U16(1, 4353), Ipv4OrZero(3, 513), Ipv4OrZero(7, 514), U16(11, 515)},
                  GprsTexts(13)),
           std::array{PortCount(141, 516, 515), SuppressionOff(142, 518)});
// The trailing argument sits where kEthernet and kPstnLine pass their channel bit constant. It is
// 0 for every TCP/IP layout, 2 for SMS, 1 for DATA, 3 for VOICE and transit, and 4 and 5 for DTMF.
constexpr BlockLayout kTcpIp145 = MarkedBlock(256, 145, kTcpIp145Fields, 0);
constexpr BlockLayout kTcpIp145Pv = MarkedBlock(256, 145, kTcpIp145PvFields, 0);
constexpr BlockLayout kTcpIp15 = PlainBlock(143, 15, kTcpIp15Fields, 0);
constexpr BlockLayout kTcpIp15WithoutSuppression =
    PlainBlock(143, 15, kTcpIp15WithoutSuppressionFields, 0);
constexpr BlockLayout kTcpIp15Lmr = PlainBlock(143, 15, kTcpIp15LmrFields, 0);

// SMS.
constexpr Field kSms147Fields[] = {Phone(16, 1793), Phone(32, 2049)};
// Packed form of the SMS block: 16-byte phones at 1 and 17, ending at 33, the first argument.
constexpr Field kSms19Fields[] = {Phone(1, 1793), Phone(17, 2049)};
constexpr BlockLayout kSms147 = MarkedBlock(128, 147, kSms147Fields, 2);
constexpr BlockLayout kSms19 = PlainBlock(33, 19, kSms19Fields, 2);

// DATA.
constexpr auto kData149WithoutProtocolFields = Phones(16, 1281, 1282, 1537, 1538);
// Both 149 variants put the four phones at 16..79 and differ only in the U8 at 2 (6657 here, 6145
// in PV). kData149WithoutProtocol has no byte at 2 at all.
constexpr auto kData149Fields = Concat(std::array{U8(2, 6657)}, kData149WithoutProtocolFields);
constexpr auto kData149PvFields = Concat(std::array{U8(2, 6145)}, kData149WithoutProtocolFields);
// The same four phone ids, packed from 2 and ending at 66, the first argument of kData17.
constexpr auto kData17Fields = Phones(2, 1281, 1282, 1537, 1538);
constexpr BlockLayout kData149 = MarkedBlock(128, 149, kData149Fields, 1);
constexpr BlockLayout kData149Pv = MarkedBlock(128, 149, kData149PvFields, 1);
constexpr BlockLayout kData149WithoutProtocol =
    MarkedBlock(128, 149, kData149WithoutProtocolFields, 1);
constexpr BlockLayout kData17 = PlainBlock(66, 17, kData17Fields, 1);

// VOICE.
constexpr auto kVoice151Fields =
    Concat(std::array{MinutesAsSeconds(2, 4609)}, Phones(16, 4865, 4866, 5121, 5122));
// The phones start at 3, two bytes after the field at 1, and end at 67, the first argument of
// kVoice37.
constexpr auto kVoice37Fields =
    Concat(std::array{MinutesAsSeconds(1, 4609)}, Phones(3, 4865, 4866, 5121, 5122));
constexpr BlockLayout kVoice151 = MarkedBlock(128, 151, kVoice151Fields, 3);
constexpr BlockLayout kVoice37 = PlainBlock(67, 37, kVoice37Fields, 3);

// DTMF.
constexpr auto kDtmfGsmFields = Phones(2, 2817, 2818, 3073, 3074);
// PSTN phones start one byte earlier than the GSM ones (1 instead of 2), so this block ends at 65
// against 66.
constexpr auto kDtmfPstnFields = Phones(1, 3329, 3330, 3585, 3586);
constexpr BlockLayout kDtmfGsm = PlainBlock(66, 21, kDtmfGsmFields, 4);
constexpr BlockLayout kDtmfPstn = PlainBlock(65, 23, kDtmfPstnFields, 5);

// Ethernet and PSTN line.
constexpr Field kEthernetFields[] = {
    Ipv4(2, 5633),         Ipv4(6, 5634),         Ipv4(10, 5635),       Ipv4(14, 5636),
    Ipv4(18, 5637),        U16(22, 5889),         Connection(82, 5378), Connection(98, 5379),
    Connection(114, 5380), Connection(130, 5381),
};
// Four 24-byte texts follow one another at 32, 56, 80 and 104, ending at 128, the first argument
// of kPstnLine.
constexpr Field kPstnLineFields[] = {
    I32(2, 6145),
    U8(6, 6146),
    U8(7, 6147),
    Text(32, 24, 6401, 15),
    Text(56, 24, 6402, 15),
    Text(80, 24, 6403, 15),
    Text(104, 24, 6404, 15),
};
// The channel bits given here are only defaults: GetEthernetLayout and GetPstnLineLayout overwrite
// them in a copy.
constexpr BlockLayout kEthernet = MarkedBlock(192, 153, kEthernetFields, kEthernetChannelBit);
constexpr BlockLayout kPstnLine = MarkedBlock(128, 155, kPstnLineFields, kPstnLineChannelBit);

// Serial interface and radio tables.
constexpr Field kInterfaceFields[] = {
    U8(1, 5377),
    U8(2, 5379),
    U8(3, 5380),
    U8(4, 5381),
    I32(5, 5378),
    U16(9, 5382),
    {FieldKind::kRadioTables, 11, kInterfaceBlockSize - 11, 0},
};
// The radio-tables entry covers everything from byte 11 to kInterfaceBlockSize, so the table area
// follows the block size.
constexpr BlockLayout kInterface = MarkedBlock(kInterfaceBlockSize, 157, kInterfaceFields);

// PV series.
constexpr Field kPvInterfaceFields[] = {U8(1, 5379), U8(2, 5380), U8(3, 5381), U32(4, 5378)};
// Packed with no gaps: two U8s at 0 and 1, then three U16s at 2, 4 and 6.
constexpr Field kConnectionTimesFields[] = {U8(0, 4099), U8(1, 4100), U16(2, 4101), U16(4, 4102),
                                            U16(6, 4103)};
constexpr Field kTransitFields[] = {U16(2, 5889), Connection(14, 5633), Connection(30, 5634)};
constexpr BlockLayout kPvInterface = PlainBlock(16, 55, kPvInterfaceFields);
constexpr BlockLayout kConnectionTimes = PlainBlock(16, 57, kConnectionTimesFields);
constexpr BlockLayout kTransit = MarkedBlock(128, 161, kTransitFields, 3);

}  // namespace

// The last enumerator breaks out of the switch instead of returning, so every path reaches the
// final return. Any value not listed, for example one cast from an out-of-range number, also
// yields kSim25Pv.
const BlockLayout& GetLayout(SimBlock block) {
    switch (block) {
        case SimBlock::k143:
            return kSim143;
        case SimBlock::k25:
            return kSim25;
        case SimBlock::k25Pv:
            break;
    }
    return kSim25Pv;
}

const BlockLayout& GetLayout(TcpIpBlock block) {
    switch (block) {
        case TcpIpBlock::k145:
            return kTcpIp145;
        case TcpIpBlock::k145Pv:
            return kTcpIp145Pv;
        case TcpIpBlock::k15:
            return kTcpIp15;
        case TcpIpBlock::k15WithoutSuppression:
            return kTcpIp15WithoutSuppression;
        case TcpIpBlock::k15Lmr:
            break;
    }
    return kTcpIp15Lmr;
}

// Any value other than k147 selects the packed block-19 layout.
const BlockLayout& GetLayout(SmsBlock block) {
    return block == SmsBlock::k147 ? kSms147 : kSms19;
}

const BlockLayout& GetLayout(DataBlock block) {
    switch (block) {
        case DataBlock::k149:
            return kData149;
        case DataBlock::k149Pv:
            return kData149Pv;
        case DataBlock::k149WithoutProtocol:
            return kData149WithoutProtocol;
        case DataBlock::k17:
            break;
    }
    return kData17;
}

const BlockLayout& GetLayout(VoiceBlock block) {
    return block == VoiceBlock::k151 ? kVoice151 : kVoice37;
}

const BlockLayout& GetDtmfGsmLayout() {
    return kDtmfGsm;
}

const BlockLayout& GetDtmfPstnLayout() {
    return kDtmfPstn;
}

// Returns a copy so the caller's channel bit never changes the shared constant, unlike the other
// getters, which return references to it.
BlockLayout GetEthernetLayout(int channelBit) {
    BlockLayout layout = kEthernet;
    layout.channelBit = channelBit;
    return layout;
}

BlockLayout GetPstnLineLayout(int channelBit) {
    BlockLayout layout = kPstnLine;
    layout.channelBit = channelBit;
    return layout;
}

const BlockLayout& GetInterfaceLayout() {
    return kInterface;
}

const BlockLayout& GetPvInterfaceLayout() {
    return kPvInterface;
}

const BlockLayout& GetConnectionTimesLayout() {
    return kConnectionTimes;
}

const BlockLayout& GetTransitLayout() {
    return kTransit;
}

}  // namespace SpiCodecs
