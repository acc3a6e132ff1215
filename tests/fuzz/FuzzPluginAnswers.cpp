// The answer parsers of every device plug-in type (what request 5 runs in the modules): an
// answer block of a read command goes into the parameters, and every write command is then built
// from the values it left.
#include <memory>
#include <string_view>
#include <vector>

#include "plugin_framework/DeviceAllocator.h"
#include "FuzzInput.h"
#include "transmitter/devices/TransmitterClasses.h"
#include "panel/devices/ControlPanelDevices.h"
#include "panel/devices/ModuleDevices.h"
#include "panel/devices/PartitionDevices.h"

namespace {

// Pairs a plug-in type id with a function that builds an allocator for it; several ids share one
// device class.
struct PluginType {
    std::string_view typeId;
    std::unique_ptr<CDevice::Allocator> (*makeAllocator)(std::string typeId);
};

// One function per device class gives every row of kTypes the same plain function-pointer type.
template <class TDevice>
std::unique_ptr<CDevice::Allocator> MakeAllocator(std::string typeId) {
    return std::make_unique<TDeviceAllocator<TDevice>>(std::move(typeId));
}

// Every delivered plug-in module: its type id and the device class it is built on.
const PluginType kTypes[] = {
    {"SPI.Irvak.L3.02", MakeAllocator<CDevice_SPI_IrvakL3>},
    {"SPI.Irvak.W6.01", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.R3.03", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.R6.03", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.PV.02", MakeAllocator<CDevice_SPI_BUR1>},
    {"SPI.PV.01", MakeAllocator<CDevice_SPI_BUR1>},
    {"SPI.Irvak.R6CDMA.02", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.L3", MakeAllocator<CDevice_SPI_IrvakL3>},
    {"SPI.Irvak.R6", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.R3.02", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.R6.02", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.Irvak.R6CDMA", MakeAllocator<CDevice_SPI_IrvakR6>},
    {"SPI.LMR.01", MakeAllocator<CDevice_SPI_LMR_01>},
    {"SPI.Irvak.N3", MakeAllocator<CDevice_SPI_IrvakN3>},
    {"PKP.Irvak.R6", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R6.02", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R6CDMA", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R6CDMA.02", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R3.02", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.W6.01", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R3.03", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.Irvak.R6.03", MakeAllocator<CDevice_PKP_IrvakR6>},
    {"PKP.DRV.05.02", MakeAllocator<CDevice_PKP_DRV_05_02>},
    {"PKP.Irvak.N3", MakeAllocator<CDevice_PKP_IrvakN3>},
    {"PKP.Irvak.L3", MakeAllocator<CDevice_PKP_IrvakL3>},
    {"PKP.Irvak.L3.02", MakeAllocator<CDevice_PKP_IrvakL3>},
    {"PKP.LMR.01", MakeAllocator<CDevice_PKP_LMR_01>},
    {"PKP.PV.01", MakeAllocator<CDevice_PKP_PV_01>},
    {"PKP.PV.02", MakeAllocator<CDevice_PKP_PV_01>},
    {"PKP.TOLB", MakeAllocator<CDevice_PKP_TOLB>},
    {"PAR.Irvak.R6.03", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R3.03", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.W6.01", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R6", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R6.02", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R6CDMA", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R6CDMA.02", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.R3.02", MakeAllocator<CDevice_PAR_IrvakR6>},
    {"PAR.Irvak.N3", MakeAllocator<CDevice_PAR_IrvakN3>},
    {"PAR.DRV.05.02", MakeAllocator<CDevice_PAR_DRV_05_02>},
    {"PAR.Irvak.L3.02", MakeAllocator<CDevice_PAR_IrvakL3>},
    {"PAR.Irvak.L3", MakeAllocator<CDevice_PAR_IrvakL3>},
    {"PAR.LMR.01", MakeAllocator<CDevice_PAR_LMR_01>},
    {"PAR.PV.01", MakeAllocator<CDevice_PAR_PV_01>},
    {"PAR.PV.02", MakeAllocator<CDevice_PAR_PV_01>},
    {"EXT.LN.01", MakeAllocator<CDevice_EXT_Ethernet>},
    {"EXT.ETHERNET", MakeAllocator<CDevice_EXT_Ethernet>},
    {"EXT.RIROVID", MakeAllocator<CDevice_EXT_Rirovid>},
    {"EXT.VR.01", MakeAllocator<CDevice_EXT_Rirovid>},
    {"EXT.PX", MakeAllocator<CDevice_EXT_PX>},
    {"EXT.KA.01", MakeAllocator<CDevice_EXT_Altonica>},
    {"BUS.CONTROL", MakeAllocator<CDevice_BUS_Control>},
};
// The count is fixed at 52, so adding or dropping a row breaks the build until it changes;
// changing the count also changes which first input byte selects which type.
static_assert(std::size(kTypes) == 52);

}  // namespace

// The first input byte picks the plug-in type modulo 52, the second picks the command, and the
// rest is the answer block; a first byte of 53, for example, gives 53 % 52 = 1, the row
// "SPI.Irvak.W6.01".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const PluginType& type = kTypes[input.Byte() % std::size(kTypes)];
    const uint8_t pick = input.Byte();
    // The second Rest() returns an empty piece at the input's end, so its end() is the first
    // piece's end and the vector gets every byte after the two picks.
    std::vector<uint8_t> answer(input.Rest().begin(), input.Rest().end());

    const std::unique_ptr<CDevice::Allocator> allocator =
        type.makeAllocator(std::string(type.typeId));
    const int32_t index = allocator->Create();
    // A negative index from Create counts as a failure, and the type id goes into the report.
    fuzz::Check(index >= 0, "a device object cannot be created", type.typeId);
    const std::shared_ptr<CDevice> device = allocator->GetDevice(index);

    // The read command the input picks (odd: one the table lacks, as a device may answer).
    std::vector<int32_t> reads;
    std::vector<int32_t> writes;
    // Even codes in the command table are treated as reads and odd codes as writes.
    for (const CommandTableEntry& entry : device->GetCommandTable()) {
        (entry.code % 2 == 0 ? reads : writes).push_back(entry.code);
    }
    // With reads {0, 2, 4}, a pick of 7 gives 7 % 3 = 1, so code 2; a pick of 0xFF, or a table
    // with no reads, passes the raw byte on as the code.
    const int32_t code = reads.empty() || pick == 0xFF ? pick : reads[pick % reads.size()];
    uint32_t length = 0;
    // The parse result is not checked, because the aim is only that any answer bytes get through
    // the parser; length receives the parser's output and is not read.
    device->ProcessCommand(code, CommandDirection::Parse, answer, length);

    // One 8192-byte buffer serves every write, so each Build starts on whatever the previous write
    // left in it.
    std::vector<uint8_t> block(8192);
    for (int32_t write : writes) {
        uint32_t built = 0;
        // The length is checked only when Build reports success; built holds the number of bytes
        // the device wrote.
        if (device->ProcessCommand(write, CommandDirection::Build, block, built)) {
            fuzz::Check(built <= block.size(), "a block longer than its buffer", type.typeId);
        }
    }
    return 0;
}
