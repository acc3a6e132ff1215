// The object store benchmark's plug-in "SPI.BENCH.10": a transmitter with ten parameters.
#include <string>

#include "plugin_framework/Device.h"
#include "plugin_framework/PluginModule.h"

namespace {

class CBenchTransmitter : public CDevice {
public:
    explicit CBenchTransmitter(Allocator& allocator) : CDevice(allocator) {
        AddParameterGroup(256, "Параметры");
        // Parameters 257 to 266 all go into group 256, each named with its number and given that
        // number as text.
        for (int n = 1; n <= 10; ++n) {
            AddParameter(256 + n, 256, "Параметр " + std::to_string(n), 15, std::to_string(n));
        }
    }
};

constexpr PluginIdentity kBenchIdentity{IRVAK_PLUGIN_TYPE_ID, "Тест скорости", 0x10060};

}  // namespace

// Registers CBenchTransmitter as the module's device under kBenchIdentity.
IRVAK_PLUGIN_MODULE_AS(kBenchIdentity, CBenchTransmitter)
