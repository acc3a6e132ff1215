#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "plugin_framework/Device.h"

// The device classes of the test plug-ins: small families that answer the program as the
// delivered ones do (README.md lists their parameters, blocks, queries and callbacks).

// One field of a test block: a parameter's value as an unsigned little-endian number of 1, 2
// or 4 bytes at an offset.
struct TestBlockField {
    int32_t parameterId;
    uint32_t offset;
    uint32_t width;
};

// The one block of a test family, written by `writeCode` and read by `readCode`.
struct TestBlock {
    int32_t writeCode;
    int32_t readCode;
    uint32_t size;
    std::span<const TestBlockField> fields;
};

// Last-error values of the test devices.
inline constexpr int32_t kTestErrorUnknownCommand = 1;
inline constexpr int32_t kTestErrorShortBuffer = 2;
inline constexpr int32_t kTestErrorNoAnswer = 3;

// Base of the test families: the block codec, the tables, and a trace of each object's life.
class CTestDevice : public CDevice {
public:
    CTestDevice(Allocator& allocator, const TestBlock& block,
                std::span<const CommandTableEntry> commands,
                std::span<const std::string_view> names);
    ~CTestDevice() override;

    bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                        uint32_t& length) override;
    std::span<const CommandTableEntry> GetCommandTable() const override { return commands_; }
    std::span<const std::string_view> GetNameTable() const override { return names_; }

protected:
    // Asks the program about this object (codes 3 to 7); false without an "ID" or an answer.
    bool AskHostAboutSelf(int32_t code, std::vector<uint8_t>& answer);

private:
    const TestBlock& block_;
    std::span<const CommandTableEntry> commands_;
    std::span<const std::string_view> names_;
};

// "SPI.TEST.01": a transmitter that can carry a control-group bus.
class CTestTransmitter : public CTestDevice {
public:
    explicit CTestTransmitter(Allocator& allocator);
    bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                        uint32_t& length) override;
};

// "PAR.TEST.01": a partition whose panels may be made master.
class CTestPartition : public CTestDevice {
public:
    explicit CTestPartition(Allocator& allocator);
    bool Query(PluginQuery& query) override;
};

// "PKP.TEST.01": a control panel with four loops and two remotely switched outputs.
class CTestPanel : public CTestDevice {
public:
    static constexpr int kLoopCount = 4;
    static constexpr int kLoopNumberLimit = 256;

    explicit CTestPanel(Allocator& allocator);
    bool Query(PluginQuery& query) override;

private:
    bool TakeFreeLoopNumbers();
};

// "EXT.TEST.01": an extension module with a list of sub-addresses.
class CTestModule : public CTestDevice {
public:
    explicit CTestModule(Allocator& allocator);
    bool Query(PluginQuery& query) override;
};

// "EXT.TEST.1000": an extension module left out of the transmitter's records (flag 0x40000).
class CTestFlaggedModule : public CTestDevice {
public:
    explicit CTestFlaggedModule(Allocator& allocator);
    bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                        uint32_t& length) override;
};

// "BUS.TEST.01": a control-group bus.
class CTestBus : public CTestDevice {
public:
    explicit CTestBus(Allocator& allocator);
    bool Query(PluginQuery& query) override;
};
