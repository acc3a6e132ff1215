#include "codecs/ModuleBlocks.h"

#include <arpa/inet.h>

#include <array>
#include <vector>

#include "codecs/BlockFields.h"

namespace panel {

namespace {

// "EXT.ETHERNET": deliver events, test period, five addresses, port range.
constexpr int kFirstPort = 515;
constexpr int kLastPort = 516;
constexpr uint16_t kFirstPortAt = 23;
constexpr size_t kFurtherPortsAt = 25;
constexpr int kMaxFurtherPorts = 10;
constexpr std::array kEthernetFields = {
    ByteField(0, 257),   // deliver events
    WordField(1, 1025),  // test period in seconds
    WordField(kFirstPortAt, kFirstPort),
};
struct AddressField {
    size_t offset;
    int id;
};
constexpr std::array kEthernetAddresses = {
    AddressField{3, 769},   // own address
    AddressField{7, 770},   // network mask
    AddressField{11, 771},  // gateway
    AddressField{15, 513},  // receiver address 1
    AddressField{19, 514},  // receiver address 2
};
// a.b.c.d as the little-endian number a·2^24 + b·2^16 + c·2^8 + d, that is the bytes d, c, b, a;
// a text that is not an address gives 255.255.255.255.
uint32_t AddressToNumber(const std::string& text) {
    return ntohl(inet_addr(text.c_str()));
}

std::string NumberToAddress(uint32_t number) {
    return std::to_string(number >> 24) + "." + std::to_string((number >> 16) & 0xFF) + "." +
           std::to_string((number >> 8) & 0xFF) + "." + std::to_string(number & 0xFF);
}

// "EXT.PX": deliver events, speed, object number, two telephone numbers.
constexpr std::array kPhoneFields = {
    ByteField(0, 257),  // deliver events
    ByteField(1, 513),  // speed choice
    WordField(2, 258),  // object number
};
constexpr FieldBlock kPhoneBlock = {kPhoneModuleBlockSize, kPhoneFields};
struct TextField {
    size_t offset;
    int id;
};
constexpr std::array kTelephones = {TextField{8, 514}, TextField{24, 515}};
constexpr size_t kTelephoneField = 16;

}  // namespace

bool EncodeEthernetModule(const IParameterValues& values, std::span<uint8_t> buffer,
                          uint32_t& length) {
    if (!PrepareBlock(buffer, kEthernetModuleBlockSize)) {
        return false;
    }
    WriteFields(kEthernetFields, values, buffer);
    for (const AddressField& address : kEthernetAddresses) {
        PutLE(buffer, address.offset, 4, AddressToNumber(GetText(values, address.id)));
    }
    int furtherPorts = GetInt(values, kLastPort) - GetInt(values, kFirstPort);
    buffer[kFurtherPortsAt] = furtherPorts >= 1 && furtherPorts <= kMaxFurtherPorts
                                  ? static_cast<uint8_t>(furtherPorts)
                                  : 0;
    length = kEthernetModuleBlockSize;
    return true;
}

bool DecodeEthernetModule(IParameterValues& values, std::span<const uint8_t> answer,
                          uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kEthernetModuleBlockSize);
    ReadFields(kEthernetFields, values, block);
    for (const AddressField& address : kEthernetAddresses) {
        values.SetValue(address.id, NumberToAddress(GetLE(block, address.offset, 4)));
    }
    SetInt(values, kLastPort, GetLE(block, kFirstPortAt, 2) + block[kFurtherPortsAt]);
    length = kEthernetModuleBlockSize;
    return true;
}

bool EncodePhoneModule(const IParameterValues& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    if (!BuildFieldBlock(kPhoneBlock, values, buffer, length)) {
        return false;
    }
    for (const TextField& phone : kTelephones) {
        WriteTextField(GetText(values, phone.id), buffer.subspan(phone.offset, kTelephoneField),
                       kTelephoneField - 1);
    }
    return true;
}

bool DecodePhoneModule(IParameterValues& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kPhoneModuleBlockSize);
    ReadFields(kPhoneFields, values, block);
    for (const TextField& phone : kTelephones) {
        values.SetValue(phone.id, ReadTextField(std::span<const uint8_t>(block).subspan(
                                      phone.offset, kTelephoneField)));
    }
    length = kPhoneModuleBlockSize;
    return true;
}

}  // namespace panel
