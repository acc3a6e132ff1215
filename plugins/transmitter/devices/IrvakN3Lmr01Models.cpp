// SPI.Irvak.N3 and SPI.LMR.01: command set 13 to 38.
#include "transmitter/devices/TransmitterTables.h"

namespace {

void AddN3Parameters(CDevice& device) {
    AddCommandSet13Parameters(device, "25");
}

void AddLmr01Parameters(CDevice& device) {
    AddCommandSet13Parameters(device, "0");
}

}  // namespace

std::span<const TransmitterModel> GetIrvakN3Models() {
    using namespace SpiCodecs;
    static const std::vector<TransmitterModel> models = {
        {"SPI.Irvak.N3", AddN3Parameters, PasswordBlock::k13, BlockCodecs::kCommandSet13Channels,
         CommandSet13Blocks(TcpIpBlock::k15WithoutSuppression), kCommandSet13Commands, kR6Names},
    };
    return models;
}

// LMR-01 sends an address that does not convert as 0 and has no test period by default.
std::span<const TransmitterModel> GetLmr01Models() {
    using namespace SpiCodecs;
    static const std::vector<TransmitterModel> models = {
        {"SPI.LMR.01", AddLmr01Parameters, PasswordBlock::k13, BlockCodecs::kCommandSet13Channels,
         CommandSet13Blocks(TcpIpBlock::k15Lmr), kCommandSet13Commands, kNoNames},
    };
    return models;
}
