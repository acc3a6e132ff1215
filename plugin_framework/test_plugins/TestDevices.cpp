/*
 * Test device classes built on CTestDevice, which encodes and decodes one fixed block per device
 * type. Each block field is a parameter id, a byte offset and a byte width, written little-endian
 * under the block's write code and read back under its read code. Subclasses register their
 * parameters in their constructors and either override ProcessCommand for extra codes (a password,
 * a variable-length hex block) or answer family queries. Some query answers ask the host about the
 * device itself through AskHostAboutSelf and store the answer in a parameter.
 */
#include "TestDevices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestTrace.h"
#include "base/Cp1251.h"
#include "base/TextHelpers.h"

namespace {

// ---- Tables ----

constexpr TestBlockField kTransmitterFields[] = {{257, 0, 4}, {258, 4, 2}, {259, 6, 1}};
// For this block, 15 is the write code, 16 the read code and 8 the byte length. The fields take 4,
// 2 and 1 bytes at offsets 0, 4 and 6, so byte 7 is always zero.
constexpr TestBlock kTransmitterBlock{15, 16, 8, kTransmitterFields};
// Code 13 is not part of the block. CTestTransmitter::ProcessCommand handles it as the password
// command.
constexpr CommandTableEntry kTransmitterCommands[] = {{13, 0}, {15, 2}, {16, 1}};
constexpr std::string_view kTransmitterNames[] = {"PAR.TEST.01", "EXT.TEST.01", "EXT.TEST.1000",
                                                  "BUS.TEST.01"};
constexpr int32_t kPasswordCode = 13;
constexpr uint32_t kPasswordBlockSize = 8;

constexpr TestBlockField kPartitionFields[] = {{257, 0, 2}, {258, 2, 1}};
constexpr TestBlock kPartitionBlock{5, 6, 4, kPartitionFields};
constexpr CommandTableEntry kPartitionCommands[] = {{5, 2}, {6, 1}};
constexpr std::string_view kPartitionNames[] = {"PKP.TEST.01"};

constexpr TestBlockField kPanelFields[] = {{257, 0, 2}, {259, 2, 1}};
constexpr TestBlock kPanelBlock{1, 2, 4, kPanelFields};
constexpr CommandTableEntry kPanelCommands[] = {{1, 2}, {2, 1}};

constexpr TestBlockField kModuleFields[] = {{258, 0, 2}};
constexpr TestBlock kModuleBlock{53, 54, 4, kModuleFields};
constexpr CommandTableEntry kModuleCommands[] = {{53, 2}, {54, 1}};

constexpr TestBlockField kFlaggedModuleFields[] = {{257, 0, 2}, {258, 2, 1}};
constexpr TestBlock kFlaggedModuleBlock{155, 156, 4, kFlaggedModuleFields};
constexpr CommandTableEntry kFlaggedModuleCommands[] = {{155, 2}, {156, 1}, {77, 2}, {78, 1}};
// The variable-length block written by 77 and read by 78 in pieces: parameter 259 as hex text.
constexpr int32_t kLongBlockWriteCode = 77;
constexpr int32_t kLongBlockReadCode = 78;
constexpr int32_t kLongBlockParameter = 259;

// Both codes are negative, and ProcessCommand only accepts codes of 0 or more. Every command sent
// to the bus therefore fails with kTestErrorUnknownCommand.
constexpr TestBlock kBusBlock{-1, -1, 0, {}};

// ---- Helpers ----

std::vector<int32_t> ToInts(const std::vector<uint8_t>& bytes) {
    // Only whole values are kept. For example, 10 bytes give 2 values, and the last 2 bytes are
    // dropped.
    std::vector<int32_t> values(bytes.size() / sizeof(int32_t));
    if (!values.empty()) {
        // The guard skips memcpy entirely when there is nothing to copy.
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(int32_t));
    }
    return values;
}

template <class T>
std::vector<std::string> ToTexts(const std::vector<T>& values) {
    std::vector<std::string> texts;
    for (const T& value : values) {
        texts.push_back(std::to_string(value));
    }
    return texts;
}

template <class Record>
std::vector<Record> ToRecords(const std::vector<uint8_t>& bytes) {
    // Trailing bytes that do not make a whole Record are dropped, so an empty or too-short answer
    // gives no records.
    std::vector<Record> records(bytes.size() / sizeof(Record));
    if (!records.empty()) {
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
    }
    return records;
}

ControlOutputRecord MakeOutputRecord(int groupIndex, int address, int output,
                                     std::string_view name) {
    // Zero-initialising the record leaves the name zero-padded, and zeroes the owner object id and
    // the spare byte.
    ControlOutputRecord record{};
    record.groupIndex = static_cast<uint8_t>(groupIndex);
    record.ownerAddress = static_cast<uint8_t>(address);
    record.outputNumber = static_cast<uint8_t>(output);
    // The name is cut to fit 31 bytes, so at least the last byte of the field stays zero as a
    // terminator.
    std::string_view cut = CutUtf8(name, sizeof record.name - 1);
    std::copy(cut.begin(), cut.end(), record.name);
    return record;
}

}  // namespace

// ---- CTestDevice ----

CTestDevice::CTestDevice(Allocator& allocator, const TestBlock& block,
                         std::span<const CommandTableEntry> commands,
                         std::span<const std::string_view> names)
    : CDevice(allocator), block_(block), commands_(commands), names_(names) {
    TraceTestEvent("create " + GetTypeId());
}

CTestDevice::~CTestDevice() {
    TraceTestEvent("destroy " + GetTypeId());
}

bool CTestDevice::ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                                 uint32_t& length) {
    // Cleared first so that every failure, and every command without data, reports a length of 0.
    length = 0;
    // A code of 0 or more is needed for a match, so blocks whose codes are -1 accept no command.
    const bool isWrite = code >= 0 && code == block_.writeCode;
    const bool isRead = code >= 0 && code == block_.readCode;
    if (!isWrite && !isRead) {
        SetLastError(kTestErrorUnknownCommand);
        return false;
    }
    if (direction == CommandDirection::Build) {
        if (isRead) {
            return true;  // a read command carries no data
        }
        if (block.size() < block_.size) {
            SetLastError(kTestErrorShortBuffer);
            return false;
        }
        // Zeroing the whole block first leaves any bytes that no field covers at 0.
        std::fill_n(block.begin(), block_.size, uint8_t{0});
        for (const TestBlockField& field : block_.fields) {
            const auto value = static_cast<uint64_t>(GetParameterInt(field.parameterId));
            for (uint32_t i = 0; i < field.width; ++i) {
                // Bytes are stored low byte first, and bytes beyond the width are dropped. For
                // example, 0x1234 in a 2-byte field at offset 4 gives block[4]=0x34 and
                // block[5]=0x12.
                block[field.offset + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
        length = block_.size;
        return true;
    }
    if (isWrite) {
        return true;  // the answer to a write carries no data
    }
    // A short answer reads as zeros.
    std::vector<uint8_t> answer(block_.size, 0);
    // An answer longer than the block is cut to the block's size, and a shorter one is padded with
    // zeros. For example, a 2-byte answer to the 4-byte panel block sets parameter 259, at offset
    // 2, to 0.
    std::copy_n(block.begin(), std::min<size_t>(block.size(), block_.size), answer.begin());
    for (const TestBlockField& field : block_.fields) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < field.width; ++i) {
            value |= static_cast<uint32_t>(answer[field.offset + i]) << (8 * i);
        }
        // Values are read back as unsigned little-endian with no sign extension, so a 1-byte 0xFF
        // becomes 255.
        SetParameterInt(field.parameterId, value);
    }
    length = block_.size;
    return true;
}

bool CTestDevice::AskHostAboutSelf(int32_t code, std::vector<uint8_t>& answer) {
    int32_t objectId = 0;
    // If the object id cannot be found, the host is never asked, and the call fails.
    return GetObjectId(objectId) && AskHost(code, objectId, answer);
}

// ---- CTestTransmitter ----

CTestTransmitter::CTestTransmitter(Allocator& allocator)
    : CTestDevice(allocator, kTransmitterBlock, kTransmitterCommands, kTransmitterNames) {
    AddParameterGroup(256, "Оповещение");
    AddParameterGroup(512, "Дополнительно");
    AddParameter(257, 256, "Активные каналы", 15, "3");
    AddParameter(258, 256, "Период теста, мин", 15, "60");
    AddChoiceParameter(259, 512, "Контроль питания", 15, {"Нет", "Да"}, {"0", "1"}, "1");
}

bool CTestTransmitter::ProcessCommand(int32_t code, CommandDirection direction,
                                      std::span<uint8_t> block, uint32_t& length) {
    // The password code is handled here; every other code goes to the generic block handling.
    if (code != kPasswordCode) {
        return CTestDevice::ProcessCommand(code, direction, block, length);
    }
    length = 0;
    // The answer to the password command is accepted, and nothing is stored from it.
    if (direction == CommandDirection::Parse) {
        return true;
    }
    if (block.size() < kPasswordBlockSize) {
        SetLastError(kTestErrorShortBuffer);
        return false;
    }
    std::string password;
    GetConfigValue("Password", password);
    // The password is converted to CP1251 first, and then the bytes are cut to 8. Unused bytes
    // stay zero, so "abc" becomes 61 62 63 followed by five zeros.
    std::string bytes = Utf8ToCp1251(password).substr(0, kPasswordBlockSize);
    std::fill_n(block.begin(), kPasswordBlockSize, uint8_t{0});
    std::copy(bytes.begin(), bytes.end(), block.begin());
    length = kPasswordBlockSize;
    return true;
}

// ---- CTestPartition ----

CTestPartition::CTestPartition(Allocator& allocator)
    : CTestDevice(allocator, kPartitionBlock, kPartitionCommands, kPartitionNames) {
    AddParameterGroup(256, "Конфигурация");
    AddParameterGroup(512, "Дополнительно");
    AddParameter(257, 256, "Задержка на вход, сек", 5, "30");
    AddChoiceParameter(258, 256, "Режим", 5, {"Обычный", "Круглосуточный"}, {"0", "1"}, "0");
    AddParameter(259, 512, "Модели модулей расширения", -1);
}

bool CTestPartition::Query(PluginQuery& query) {
    // Every kind except adjust succeeds without writing any output.
    if (query.kind != kPluginQueryAdjust) {
        return true;
    }
    // The model numbers of the extension modules under the same transmitter.
    std::vector<uint8_t> answer;
    // If the host does not answer, parameter 259 keeps its previous table.
    if (AskHostAboutSelf(kHostCodeModuleRecords, answer)) {
        std::vector<std::string> models;
        for (const DeviceRecord& record : ToRecords<DeviceRecord>(answer)) {
            models.push_back(std::to_string(record.modelNumber));
        }
        SetParameterTable(259, models);
    }
    return true;
}

// ---- CTestPanel ----

CTestPanel::CTestPanel(Allocator& allocator)
    : CTestDevice(allocator, kPanelBlock, kPanelCommands, {}) {
    AddParameterGroup(256, "Конфигурация");
    AddParameterGroup(512, "Дополнительно");
    AddParameter(257, 256, "Задержка, сек", 1, "1");
    AddParameter(258, 256, "Первый номер шлейфа", -1);
    AddChoiceParameter(259, 512, "Тип выхода", 1, {"Нет", "Нечет", "Чет"}, {"0", "1", "2"}, "0");
}

bool CTestPanel::TakeFreeLoopNumbers() {
    std::vector<uint8_t> answer;
    if (!AskHostAboutSelf(kHostCodeSiblingLoops, answer)) {
        return false;
    }
    const std::vector<int32_t> used = ToInts(answer);
    // Each run of kLoopCount consecutive numbers that ends within kLoopNumberLimit is tried,
    // lowest start first. For example, with kLoopCount 2 and used loops {0, 3}, start 0 overlaps
    // loop 0 and start 1 is free, so 1 is taken.
    for (int start = 0; start + kLoopCount <= kLoopNumberLimit; ++start) {
        bool free = std::none_of(used.begin(), used.end(), [start](int32_t loop) {
            return loop >= start && loop < start + kLoopCount;
        });
        if (free) {
            return SetParameterInt(258, start, true);
        }
    }
    return false;
}

bool CTestPanel::Query(PluginQuery& query) {
    switch (query.kind) {
        case kPluginQueryAdjust:
            // The result is ignored. If the host has no answer or no run is free, adjusting still
            // succeeds and parameter 258 keeps its value.
            TakeFreeLoopNumbers();
            return true;
        case kPluginQueryIntList: {
            std::vector<int32_t> loops;
            int32_t first = 0;
            // If parameter 258 does not parse as a number, the output is an empty list. Otherwise
            // it is first, first+1, and so on up to first+kLoopCount-1.
            if (ParseInt(GetParameterText(258), first)) {
                for (int i = 0; i < kLoopCount; ++i) {
                    loops.push_back(first + i);
                }
            }
            return WriteQueryOutput(query, loops.data(), loops.size() * sizeof(int32_t));
        }
        case kPluginQueryOutputRecords: {
            // Group index and owner address are left at 0; the header assigns the owner fields to
            // the program.
            const ControlOutputRecord records[] = {MakeOutputRecord(0, 0, 0, "Выход 1"),
                                                   MakeOutputRecord(0, 0, 1, "Выход 2")};
            return WriteQueryOutput(query, records, sizeof records);
        }
        default:
            return true;
    }
}

// ---- CTestModule ----

CTestModule::CTestModule(Allocator& allocator)
    : CTestDevice(allocator, kModuleBlock, kModuleCommands, {}) {
    AddParameterGroup(256, "Оповещение");
    AddParameterGroup(512, "Дополнительно");
    AddParameter(257, 256, "Подадреса", -1);
    AddParameter(258, 256, "Режим работы", 53, "0");
    AddParameter(259, 512, "Разделы в работе", -1);
}

bool CTestModule::Query(PluginQuery& query) {
    switch (query.kind) {
        case kPluginQueryAdjust: {
            std::vector<uint8_t> answer;
            // The partitions the host reports replace parameter 259 as decimal texts. If the host
            // has no answer, the table is left as it was.
            if (AskHostAboutSelf(kHostCodePartitionsInUse, answer)) {
                SetParameterTable(259, ToTexts(ToInts(answer)));
            }
            return true;
        }
        case kPluginQueryAddressList: {
            std::vector<int32_t> addresses;
            // Items of the table that do not parse as numbers are skipped, not written as 0.
            for (const std::string& item : GetParameterTable(257)) {
                int32_t address = 0;
                if (ParseInt(item, address)) {
                    addresses.push_back(address);
                }
            }
            return WriteQueryOutput(query, addresses.data(), addresses.size() * sizeof(int32_t));
        }
        case kPluginQuerySetAddressList:
            // The given values replace the whole table of parameter 257 as decimal texts.
            return SetParameterTable(257, ToTexts(ReadQueryInts(query)));
        default:
            return true;
    }
}

// ---- CTestFlaggedModule ----

CTestFlaggedModule::CTestFlaggedModule(Allocator& allocator)
    : CTestDevice(allocator, kFlaggedModuleBlock, kFlaggedModuleCommands, {}) {
    AddParameterGroup(256, "Оповещение");
    AddParameter(257, 256, "Режим", 155, "0");
    AddParameter(258, 256, "Номер зоны", 155, "1");
    AddParameter(kLongBlockParameter, 256, "Блок DVI", kLongBlockWriteCode);
}

bool CTestFlaggedModule::ProcessCommand(int32_t code, CommandDirection direction,
                                        std::span<uint8_t> block, uint32_t& length) {
    // Codes 77 and 78 are the variable-length block; every other code goes to the fixed block of
    // codes 155 and 156.
    if (code != kLongBlockWriteCode && code != kLongBlockReadCode) {
        return CTestDevice::ProcessCommand(code, direction, block, length);
    }
    length = 0;
    const bool isWrite = code == kLongBlockWriteCode;
    if (direction == CommandDirection::Build) {
        if (!isWrite) {
            return true;
        }
        const std::string hex = GetParameterText(kLongBlockParameter);
        // Two hex digits make one byte, so "0A1B" needs a buffer of at least 2 bytes and gives a
        // length of 2.
        const size_t size = hex.size() / 2;
        if (block.size() < size) {
            SetLastError(kTestErrorShortBuffer);
            return false;
        }
        // Text that HexToBytes cannot decode is reported with kTestErrorUnknownCommand, as there
        // is no separate error code for it.
        if (!HexToBytes(hex, block.data(), block.size())) {
            SetLastError(kTestErrorUnknownCommand);
            return false;
        }
        length = static_cast<uint32_t>(size);
        return true;
    }
    // For the read code, the whole answer block, whatever its length, is stored as hex text in
    // parameter 259. The answer to a write changes nothing.
    if (!isWrite) {
        std::string hex;
        BytesToHex(block.data(), block.size(), hex);
        SetParameterText(kLongBlockParameter, hex);
        length = static_cast<uint32_t>(block.size());
    }
    return true;
}

// ---- CTestBus ----

CTestBus::CTestBus(Allocator& allocator) : CTestDevice(allocator, kBusBlock, {}, {}) {
    AddParameterGroup(256, "Общие параметры");
    AddParameterGroup(512, "Дополнительно");
    AddParameter(257, 256, "Выходы группы", -1);
    AddParameter(258, 512, "Выходы устройств", -1);
    AddParameter(259, 512, "Тип первого устройства", -1);
}

bool CTestBus::Query(PluginQuery& query) {
    if (query.kind == kPluginQueryAdjust) {
        // The outputs of the sibling devices, and the type of the first one's owner.
        std::vector<uint8_t> answer;
        // If the host gives no answer, adjusting still succeeds and leaves parameters 258 and 259
        // unchanged.
        if (!AskHostAboutSelf(kHostCodeOutputRecords, answer)) {
            return true;
        }
        std::string outputs;
        const std::vector<ControlOutputRecord> records = ToRecords<ControlOutputRecord>(answer);
        for (const ControlOutputRecord& record : records) {
            // Each record adds "address,output,objectId;". For example, address 3, output 1 and
            // object 12 add "3,1,12;".
            outputs += std::to_string(record.ownerAddress) + "," +
                       std::to_string(record.outputNumber) + "," +
                       std::to_string(record.ownerObjectId) + ";";
        }
        SetParameterText(258, outputs);
        std::vector<uint8_t> device;
        // Only an answer of exactly one DeviceRecord is used.
        if (!records.empty() &&
            AskHost(kHostCodeDeviceRecord, records[0].ownerObjectId, device,
                    sizeof(DeviceRecord)) &&
            device.size() == sizeof(DeviceRecord)) {
            const auto* typeId = reinterpret_cast<const char*>(device.data());
            // The type id is read up to 64 bytes, because the field has no terminating zero when
            // it is full.
            SetParameterText(259, std::string(typeId, strnlen(typeId, 64)));
        }
        return true;
    }
    if (query.kind == kPluginQueryRecords) {
        // Parameter 257: pieces "index,address,output;".
        std::vector<ControlOutputRecord> records;
        std::vector<std::string> pieces;
        // Pieces that do not have exactly three numbers are skipped. For example, "0,5,2;x;1,6,0"
        // gives two records.
        SplitBySeparator(GetParameterText(257).c_str(), pieces, ';');
        for (const std::string& piece : pieces) {
            std::vector<std::string> items;
            SplitByComma(piece.c_str(), items);
            int32_t numbers[3] = {};
            if (items.size() == 3 && ParseInt(items[0], numbers[0]) &&
                ParseInt(items[1], numbers[1]) && ParseInt(items[2], numbers[2])) {
                // Records built from parameter 257 carry empty names.
                records.push_back(MakeOutputRecord(numbers[0], numbers[1], numbers[2], {}));
            }
        }
        return WriteQueryOutput(query, records.data(),
                                records.size() * sizeof(ControlOutputRecord));
    }
    return true;
}
