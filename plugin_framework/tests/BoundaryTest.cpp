/*
 * Drives CPluginModule directly, as the host would, through the request codes of the plug-in
 * interface, and checks the edges. These include record sizes, bad or deleted indices, null
 * records and buffers, texts that do not fit, inputs cut short by their size, and telling lack of
 * memory apart from other failures. Every record starts with sentinel outputs and a preset status,
 * so a test sees exactly what a request wrote. The transmitter test class supplies real content,
 * CBareDevice an object with only base behaviour, and CFaultyDevice exceptions on demand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostRecorder.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestDevices.h"
#include "plugin_framework/test_plugins/TestIdentities.h"

namespace {

// A device class with nothing: no parameters, no tables, base behaviour everywhere.
class CBareDevice : public CDevice {
public:
    using CDevice::CDevice;
};

constexpr PluginIdentity kBareIdentity{"EXT.BARE", "Пустой", 0x7F};

// What the next CFaultyDevice constructed throws, if anything.
enum class Fault { kNone, kNoMemory, kOther };
// A global read by each construction; the test that sets it puts it back to kNone before its last
// successful Create.
Fault gConstructionFault = Fault::kNone;

// A device with a last error of its own whose query kind 1 runs out of memory and kind 2 fails
// otherwise; its construction fails as gConstructionFault says.
class CFaultyDevice : public CDevice {
public:
    static constexpr int32_t kOwnError = 9;

    // The own error is set before any throw, so a failing query that is not lack of memory can be
    // seen to copy 9 into the request.
    explicit CFaultyDevice(Allocator& allocator) : CDevice(allocator) {
        SetLastError(kOwnError);
        if (gConstructionFault == Fault::kNoMemory) {
            throw std::bad_alloc();
        }
        if (gConstructionFault == Fault::kOther) {
            throw std::runtime_error("not made");
        }
    }
    // No query returns: kind 1 throws bad_alloc and every other kind throws a plain exception.
    bool Query(PluginQuery& query) override {
        if (query.kind == 1) {
            throw std::bad_alloc();
        }
        throw std::runtime_error("refused");
    }
};

constexpr PluginIdentity kFaultyIdentity{"EXT.FAULTY", "Сбойный", 0x7E};
constexpr uint32_t kSentinel = 0xDEADBEEF;

// A request record whose outputs hold sentinels, so that a test sees what was written.
PluginRequest Record(const void* input = nullptr, uint32_t inputSize = 0, void* output = nullptr,
                     uint32_t outputSize = 0) {
    // Only outputLength and lastError get the sentinel, since these are the outputs the tests
    // compare.
    PluginRequest request = MakePluginRequest(input, inputSize, output, outputSize);
    request.outputLength = kSentinel;
    request.lastError = kSentinel;
    return request;
}

class BoundaryTest : public ::testing::Test {
protected:
    // Runs one request; returns the status (preset to a value no request writes).
    int32_t Run(CPluginModule& module, int32_t index, int32_t code, PluginRequest* request) {
        int32_t status = -7;
        module.HandleRequest(index, code, request, &status);
        return status;
    }

    // A text request with room for 4096 bytes: the status and the text.
    std::pair<int32_t, std::string> RunText(CPluginModule& module, int32_t index, int32_t code,
                                            const void* input, uint32_t inputSize) {
        // The text is read up to its terminator only on success; on failure the pair holds an
        // empty string, so failing cases expect empty text.
        std::vector<char> output(4096, 'x');
        PluginRequest request = Record(input, inputSize, output.data(), 4096);
        int32_t status = Run(module, index, code, &request);
        return {status, status == kPluginStatusOk ? std::string(output.data()) : std::string()};
    }

    bool SendText(CPluginModule& module, int32_t index, int32_t code, const std::string& text) {
        // The size counts the terminator, as the text inputs are sent.
        PluginRequest request = Record(text.c_str(), static_cast<uint32_t>(text.size() + 1));
        return Run(module, index, code, &request) == kPluginStatusOk;
    }

    // A fresh object of this module holds 257=3, 258=60 and 259=1, the values several tests check
    // for.
    CPluginModule transmitter_{
        kTestTransmitterIdentity,
        std::make_unique<TDeviceAllocator<CTestTransmitter>>(kTestTransmitterIdentity.typeId)};
    CPluginModule bare_{kBareIdentity,
                        std::make_unique<TDeviceAllocator<CBareDevice>>(kBareIdentity.typeId)};
};

// Success never writes the status, so the preset 5 stays. Only a record whose size field equals
// sizeof(PluginInfo) is filled in.
TEST_F(BoundaryTest, PluginInfoIsWrittenOnlyIntoARecordOfTheRightSize) {
    PluginInfo info{};
    info.size = sizeof(PluginInfo);
    int32_t status = 5;
    transmitter_.GetPluginInfo(&info, &status);
    EXPECT_EQ(status, 5) << "success is never written";
    EXPECT_STREQ(info.className, "IrvakSystemDevice");
    EXPECT_STREQ(info.typeId, "SPI.TEST.01");
    EXPECT_STREQ(info.displayName, "Тестовый СПИ");
    EXPECT_STREQ(info.version, "1.0");
    EXPECT_EQ(info.typeCode, 0x10060u);

    // Wrong sizes, zero included, must be refused and leave typeId null, whether or not a status
    // pointer is given.
    for (uint32_t size : {87u, 89u, 0u}) {
        PluginInfo wrong{};
        wrong.size = size;
        status = 0;
        transmitter_.GetPluginInfo(&wrong, &status);
        EXPECT_EQ(status, kPluginStatusBadObject) << size;
        EXPECT_EQ(wrong.typeId, nullptr) << size;

        transmitter_.GetPluginInfo(&wrong, nullptr);
        EXPECT_EQ(wrong.typeId, nullptr) << "nothing at all is written without a status";
    }
    // A null record gets no status written, so the 0 set before stays.
    status = 0;
    transmitter_.GetPluginInfo(nullptr, &status);
    EXPECT_EQ(status, 0);
}

// GetPluginIdentity is evaluated in a constant expression here. FindPluginIdentity returns null
// for a test type id because the test types are not in the delivered table.
TEST_F(BoundaryTest, DeliveredIdentitiesAreCheckedWhileCompiling) {
    constexpr PluginIdentity identity = GetPluginIdentity("PAR.Irvak.R6.02");
    EXPECT_STREQ(identity.displayName, "Ирвак GSM Р6-02 (раздел)");
    EXPECT_EQ(identity.typeCode, 0x25u);
    EXPECT_EQ(std::size(kPluginIdentities), 52u);
    EXPECT_EQ(FindPluginIdentity("SPI.TEST.01"), nullptr);
    ASSERT_NE(FindPluginIdentity("EXT.KA.01"), nullptr);
    EXPECT_EQ(FindPluginIdentity("EXT.KA.01")->typeCode, 0x403EAu);
}

// Index 1 is created and deleted and index 2 is never made. The first three cases give wrong
// record sizes with the valid index 0; the last three keep size 48 and use -1, the deleted 1 and
// the unused 2.
TEST_F(BoundaryTest, BadRecordSizeOrIndexAnswersTwoAndTouchesNothing) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    ASSERT_EQ(transmitter_.CreateObject(), 1);
    ASSERT_EQ(transmitter_.DeleteObject(1), 1);
    const std::string import = "257=99";
    struct Case {
        uint32_t size;
        int32_t index;
    } cases[] = {{47, 0}, {49, 0}, {28, 0}, {48, -1}, {48, 1}, {48, 2}};
    for (const Case& c : cases) {
        // Each case would import 257=99, and the size of 7 counts the terminator. Parameter 257
        // still reading 3 afterwards shows that none of the cases ran.
        PluginRequest request = Record(import.c_str(), 7);
        request.size = c.size;
        EXPECT_EQ(Run(transmitter_, c.index, kPluginRequestImportParameters, &request),
                  kPluginStatusBadObject)
            << c.size << " " << c.index;
        EXPECT_EQ(request.lastError, kSentinel);
        EXPECT_EQ(request.outputLength, kSentinel);
    }
    EXPECT_EQ(transmitter_.GetAllocator().GetDevice(0)->GetParameterText(257), "3");
    // A count of 2 means the allocator's reference plus this temporary, so no refused request kept
    // one.
    EXPECT_EQ(transmitter_.GetAllocator().GetDevice(0).use_count(), 2)
        << "no reference is left behind";
}

TEST_F(BoundaryTest, UnknownCodesFailWithTheObjectsLastError) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    PluginRequest request = Record();
    // Code 14 is unknown. A fresh object's last error is 0, and the failure copies that.
    EXPECT_EQ(Run(transmitter_, 0, 14, &request), kPluginStatusFailed);
    EXPECT_EQ(request.lastError, 0u) << "a fresh object's last error";

    // A failed build leaves the device's own error, which every later failure copies.
    const int32_t unknownCode = 99;
    std::array<uint8_t, 16> block{};
    // Command code 99 is not in the transmitter's table, so the build sets
    // kTestErrorUnknownCommand on the device.
    request = Record(&unknownCode, 4, block.data(), block.size());
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestBuildCommand, &request), kPluginStatusFailed);
    EXPECT_EQ(request.lastError, static_cast<uint32_t>(kTestErrorUnknownCommand));
    // These codes are unknown, -1 and 1000 included; each fails with the error the build left
    // behind.
    for (int32_t code : {14, -1, 1000}) {
        request = Record();
        EXPECT_EQ(Run(transmitter_, 0, code, &request), kPluginStatusFailed) << code;
        EXPECT_EQ(request.lastError, static_cast<uint32_t>(kTestErrorUnknownCommand)) << code;
    }
}

// Kind 1 runs out of memory and is reported as IRVAK_PLUGIN_ERROR_NO_MEMORY. Kind 2 fails
// otherwise and the request gets the device's own error 9.
TEST_F(BoundaryTest, LackOfMemoryIsToldApartFromEveryOtherFailure) {
    CPluginModule faulty(kFaultyIdentity,
                         std::make_unique<TDeviceAllocator<CFaultyDevice>>(kFaultyIdentity.typeId));
    ASSERT_EQ(faulty.CreateObject(), 0);
    for (int32_t kind : {1, 2}) {
        PluginQuery query{};
        query.kind = kind;
        PluginRequest request = Record(&query, sizeof query);
        EXPECT_EQ(Run(faulty, 0, kPluginRequestQuery, &request), kPluginStatusFailed) << kind;
        EXPECT_EQ(request.lastError, kind == 1 ? IRVAK_PLUGIN_ERROR_NO_MEMORY
                                               : static_cast<uint32_t>(CFaultyDevice::kOwnError))
            << kind;
    }
    EXPECT_EQ(faulty.GetAllocator().GetDevice(0).use_count(), 2) << "no reference is left behind";

    // Construction failures map to distinct results: bad_alloc gives kPluginCreateNoMemory and any
    // other exception gives kPluginCreateFailed. Neither takes a slot, so the next good Create
    // gets index 1.
    gConstructionFault = Fault::kNoMemory;
    EXPECT_EQ(faulty.CreateObject(), kPluginCreateNoMemory);
    gConstructionFault = Fault::kOther;
    EXPECT_EQ(faulty.CreateObject(), kPluginCreateFailed);
    gConstructionFault = Fault::kNone;
    EXPECT_EQ(faulty.GetAllocator().GetObjectCount(), 1u);
    EXPECT_EQ(faulty.CreateObject(), 1);
}

// Only codes 6, 7 and 10 run without a record; every other code fails.
TEST_F(BoundaryTest, ANullRecordIsRefusedUnlessTheRequestNeedsNone) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    for (int32_t code : {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14}) {
        EXPECT_EQ(Run(transmitter_, 0, code, nullptr), kPluginStatusFailed) << code;
    }
    for (int32_t code : {6, 7, 10}) {
        EXPECT_EQ(Run(transmitter_, 0, code, nullptr), kPluginStatusOk) << code;
    }
    // A bad index is still reported as a bad object even when the code needs no record.
    EXPECT_EQ(Run(transmitter_, 5, 6, nullptr), kPluginStatusBadObject);
}

TEST_F(BoundaryTest, TextRequestsOnObjectsWithAndWithoutContent) {
    ASSERT_EQ(bare_.CreateObject(), 0);
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    // Keys and values are stored without surrounding spaces and in input order, so "Address = 3"
    // exports as "Address=3" after ID.
    ASSERT_TRUE(SendText(transmitter_, 0, kPluginRequestImportConfig, "ID=5\r\nAddress = 3"));
    const int32_t all = -1;
    const int32_t period = 258;
    const int32_t missing = 999;
    const uint32_t maskNone = 0;
    const uint32_t maskRead = 1;
    const uint32_t maskWrite = 2;
    const uint32_t maskBoth = 3;
    // Status 0 stands for success and 1 for failure in this table.
    struct Case {
        const char* what;
        CPluginModule* module;
        int32_t code;
        const void* input;
        uint32_t inputSize;
        int32_t status;
        const char* text;
    } cases[] = {
        {"empty configuration, all", &bare_, 0, "", 1, 0, ""},
        {"empty configuration, key", &bare_, 0, "ID", 3, 1, ""},
        {"configuration, all", &transmitter_, 0, "", 1, 0, "ID=5\r\nAddress=3\r\n"},
        {"configuration, key", &transmitter_, 0, "Address", 8, 0, "3"},
        {"configuration, key cut by its size", &transmitter_, 0, "IDXYZ", 2, 0, "5"},
        {"no parameters", &bare_, 2, &all, 4, 0, ""},
        {"parameters", &transmitter_, 2, &all, 4, 0, "257=3\r\n258=60\r\n259=1\r\n"},
        {"one parameter", &transmitter_, 2, &period, 4, 0, "60"},
        {"missing parameter", &transmitter_, 2, &missing, 4, 1, ""},
        {"parameter id too short", &transmitter_, 2, &period, 3, 1, ""},
        {"no command table", &bare_, 12, &maskNone, 4, 0, ""},
        {"every command", &transmitter_, 12, &maskNone, 4, 0, "13,15,16,"},
        {"read commands", &transmitter_, 12, &maskRead, 4, 0, "16,"},
        {"write commands", &transmitter_, 12, &maskWrite, 4, 0, "15,"},
        {"both masks", &transmitter_, 12, &maskBoth, 4, 0, "15,16,"},
        {"no name table", &bare_, 13, &maskNone, 4, 0, ""},
        {"name table", &transmitter_, 13, nullptr, 0, 0,
         "PAR.TEST.01\r\nEXT.TEST.01\r\nEXT.TEST.1000\r\nBUS.TEST.01"},
    };
    // A key is read only up to its input size, so "IDXYZ" with size 2 looks up ID. Mask 0 lists
    // every command, while masks 1, 2 and 3 keep read, write or both, so command 13, which is
    // neither, appears only under mask 0. An object without content or tables answers with empty
    // text and success.
    for (const Case& c : cases) {
        auto [status, text] = RunText(*c.module, 0, c.code, c.input, c.inputSize);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(BoundaryTest, ATextThatDoesNotFitFailsWithTheSizeNeeded) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    const int32_t all = -1;
    const std::string expected = "257=3\r\n258=60\r\n259=1\r\n";
    // The export needs its text plus a terminator, so one byte short fails, reports the size
    // needed in outputLength and clears the first byte.
    std::vector<char> output(expected.size(), 'x');  // one byte short of the terminator
    PluginRequest request = Record(&all, 4, output.data(), static_cast<uint32_t>(output.size()));
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestExportParameters, &request), kPluginStatusFailed);
    EXPECT_EQ(request.outputLength, expected.size() + 1);
    EXPECT_EQ(output[0], '\0') << "no cut text is left in the buffer";

    // A retry with the reported size succeeds and reports that same size again.
    output.assign(request.outputLength, 'x');
    request = Record(&all, 4, output.data(), static_cast<uint32_t>(output.size()));
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestExportParameters, &request), kPluginStatusOk);
    EXPECT_EQ(std::string(output.data()), expected);
    EXPECT_EQ(request.outputLength, expected.size() + 1);

    // A null output of size 0 fails as well.
    request = Record(&all, 4, nullptr, 0);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestExportParameters, &request), kPluginStatusFailed);
}

TEST_F(BoundaryTest, ImportsReadTheirTextOnlyWithinItsSize) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    const char text[] = "257=98765\r\nAddress=1";  // sent with a size that ends inside it
    // Size 6 covers only "257=98", so the value is cut to 98.
    PluginRequest request = Record(text, 6);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestImportParameters, &request), kPluginStatusOk);
    EXPECT_EQ(transmitter_.GetAllocator().GetDevice(0)->GetParameterText(257), "98");

    // Four lines of which two name a key.
    ASSERT_TRUE(SendText(transmitter_, 0, kPluginRequestImportConfig,
                         "Address \t= 5\r\n=7\r\nno key\r\nID=12"));
    // Lines with an empty key ("=7") or no '=' ("no key") are skipped; tabs and spaces around the
    // key and value are dropped.
    auto [status, config] = RunText(transmitter_, 0, kPluginRequestExportConfig, "", 1);
    EXPECT_EQ(config, "Address=5\r\nID=12\r\n");
}

TEST_F(BoundaryTest, CommandBlocksAreBuiltAndTakenIn) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    const int32_t write = 15;
    const int32_t read = 16;
    std::array<uint8_t, 8> block{};
    PluginRequest request = Record(&write, 4, block.data(), block.size());
    ASSERT_EQ(Run(transmitter_, 0, kPluginRequestBuildCommand, &request), kPluginStatusOk);
    EXPECT_EQ(request.outputLength, 8u);
    // 257 = 3 (u32), 258 = 60 (u16), 259 = 1 (u8), zero.
    EXPECT_EQ(block, (std::array<uint8_t, 8>{0x03, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x01, 0x00}));

    // Seven bytes are less than the block size of 8, so the build fails with
    // kTestErrorShortBuffer.
    request = Record(&write, 4, block.data(), 7);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestBuildCommand, &request), kPluginStatusFailed);
    EXPECT_EQ(request.lastError, static_cast<uint32_t>(kTestErrorShortBuffer));

    request = Record(&read, 4, block.data(), block.size());
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestBuildCommand, &request), kPluginStatusOk);
    EXPECT_EQ(request.outputLength, 0u) << "a read command carries no data";

    // Trace: bytes 0 to 3 (05 01 00 00, little-endian) give 257 = 0x105 = 261; bytes 4 and 5 (1E
    // 00) give 258 = 30; byte 6 gives 259 = 0. The last byte lies outside every field.
    std::array<uint8_t, 8> answer = {0x05, 0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0xAA};
    request = Record(&read, 4, answer.data(), answer.size());
    ASSERT_EQ(Run(transmitter_, 0, kPluginRequestAcceptAnswer, &request), kPluginStatusOk);
    EXPECT_EQ(request.outputLength, 8u);
    auto device = transmitter_.GetAllocator().GetDevice(0);
    EXPECT_EQ(device->GetParameterText(257), "261");
    EXPECT_EQ(device->GetParameterText(258), "30");
    EXPECT_EQ(device->GetParameterText(259), "0");

    // The bytes the answer lacks read as zero: 257 becomes 7, 258 and 259 become 0, and
    // outputLength still reports the full block of 8.
    std::array<uint8_t, 1> shortAnswer = {0x07};
    request = Record(&read, 4, shortAnswer.data(), shortAnswer.size());
    ASSERT_EQ(Run(transmitter_, 0, kPluginRequestAcceptAnswer, &request), kPluginStatusOk);
    EXPECT_EQ(request.outputLength, 8u) << "more than the answer held";
    EXPECT_EQ(device->GetParameterText(257), "7");
    EXPECT_EQ(device->GetParameterText(258), "0") << "a short answer reads as zeros";

    // A null buffer announced with size 8 fails the request.
    request = Record(&read, 4, nullptr, 8);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestAcceptAnswer, &request), kPluginStatusFailed)
        << "an announced buffer that is missing";
}

TEST_F(BoundaryTest, QueryAndPageRequestsCheckTheirRecords) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    PluginQuery query{};
    // Record sizes other than sizeof(PluginQuery) fail; the exact size succeeds.
    for (uint32_t size : {24u, 39u, 41u}) {
        PluginRequest request = Record(&query, size);
        EXPECT_EQ(Run(transmitter_, 0, kPluginRequestQuery, &request), kPluginStatusFailed) << size;
    }
    PluginRequest request = Record(&query, sizeof query);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestQuery, &request), kPluginStatusOk);

    // Without a Qt application there are no pages.
    void* parent = nullptr;
    // window starts out non-null, so the test can see the failing request clear it.
    void* window = &parent;
    request = Record(&parent, sizeof parent, &window, sizeof window);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestCreatePages, &request), kPluginStatusFailed);
    EXPECT_EQ(window, nullptr);
    request = Record(&parent, 4, &window, sizeof window);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestCreatePages, &request), kPluginStatusFailed);
    // Attaching pages succeeds with an empty record.
    request = Record();
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestAttachPages, &request), kPluginStatusOk);
}

// The setup record starts with the 8-byte user value and continues with the callback's address.
// Fewer than 8 bytes fail. Any size short of the whole record sets only the user value and keeps
// the callback already set, and the user value alone decides which recorder receives the calls.
TEST_F(BoundaryTest, HostCallbackNeedsBothItsWords) {
    ASSERT_EQ(transmitter_.CreateObject(), 0);
    ASSERT_TRUE(SendText(transmitter_, 0, kPluginRequestImportConfig, "ID=21"));
    auto device = transmitter_.GetAllocator().GetDevice(0);
    HostRecorder host;
    PluginHostCallbackSetup setup = host.Setup();

    PluginRequest request = Record(&setup, 7);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestSetHostCallback, &request), kPluginStatusFailed);
    request = Record(&setup, 8);  // the user value only
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestSetHostCallback, &request), kPluginStatusOk);
    device->SetParameterText(258, "5", true);
    EXPECT_TRUE(host.Calls().empty()) << "no call without the callback's address";

    request = Record(&setup, sizeof setup);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestSetHostCallback, &request), kPluginStatusOk);
    device->SetParameterText(258, "6", true);
    // The caption is sent to the host as the second call.
    device->ShowTabHelp("Оповещение");
    ASSERT_EQ(host.Calls().size(), 2u);
    EXPECT_EQ(host.Calls()[0].typeId, "SPI.TEST.01");
    // The edit is reported as the pair {21, 15}, with 21 the ID imported above.
    EXPECT_EQ(host.Edits(), (std::vector<std::pair<int32_t, int32_t>>{{21, 15}}));
    EXPECT_EQ(host.Captions(), std::vector<std::string>{"Оповещение"});
    EXPECT_EQ(host.Calls()[1].input.size(), std::string("Оповещение").size())
        << "a caption goes without its terminator";

    // A shorter input later sets the user value alone; the callback stays whole.
    HostRecorder other;
    PluginHostCallbackSetup otherSetup = other.Setup();
    request = Record(&otherSetup, 8);
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestSetHostCallback, &request), kPluginStatusOk);
    device->SetParameterText(258, "7", true);
    EXPECT_EQ(other.Edits(), (std::vector<std::pair<int32_t, int32_t>>{{21, 15}}));
    request = Record(&setup, 12);  // part of the callback's address only
    EXPECT_EQ(Run(transmitter_, 0, kPluginRequestSetHostCallback, &request), kPluginStatusOk);
    device->SetParameterText(258, "8", true);
    // Size 12 restores this recorder's user value, so the next edit reaches host again and other
    // keeps its single call.
    EXPECT_EQ(host.Edits(), (std::vector<std::pair<int32_t, int32_t>>{{21, 15}, {21, 15}}));
    EXPECT_EQ(other.Calls().size(), 1u);
}

TEST_F(BoundaryTest, DeletedIndicesAreReusedLowestFirst) {
    EXPECT_EQ(transmitter_.CreateObject(), 0);
    EXPECT_EQ(transmitter_.CreateObject(), 1);
    EXPECT_EQ(transmitter_.CreateObject(), 2);
    // The second delete of 1 names no object and returns 0, as -1 does. Requests to the freed
    // index answer bad object until CreateObject reuses it.
    EXPECT_EQ(transmitter_.DeleteObject(1), 1);
    EXPECT_EQ(transmitter_.DeleteObject(1), 0) << "an index that names no object";
    EXPECT_EQ(transmitter_.DeleteObject(-1), 0);
    PluginRequest request = Record();
    EXPECT_EQ(Run(transmitter_, 1, kPluginRequest6, &request), kPluginStatusBadObject);
    EXPECT_EQ(transmitter_.CreateObject(), 1);
    // The reused index holds a fresh object, so 257 reads 3.
    EXPECT_EQ(transmitter_.GetAllocator().GetDevice(1)->GetParameterText(257), "3")
        << "a new object, not the deleted one";
}

}  // namespace
