#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace uitest {

using Blocks = std::map<int, std::vector<uint8_t>>;  // read code -> block

// Objects of the delivered plug-ins outside the program, in a store of their own: what a device
// of some configuration holds, and what a block a device received says. (Not alive together
// with the program's window: both would load the same plug-in libraries.)
class CPluginBench {
public:
    CPluginBench();

    // The blocks a device with these parameters answers to the read codes: the block of each
    // write code, which the device keeps for the read code after it.
    Blocks HeldBlocks(const std::string& typeId, const std::string& parameters);
    // The model number the plug-in's devices answer the type check with.
    int ModelOf(const std::string& typeId);
    // A parameter of an object that took this block as the answer to a read code.
    std::string ParameterAfterRead(const std::string& typeId, int32_t readCode,
                                   std::vector<uint8_t> block, int32_t id);

private:
    CDeviceObject* New(const std::string& typeId);

    testsupport::TempFolder folder_;
    CHeadlessDeviceUserInterface ui_;
    CDeviceHelper helper_;
};

}  // namespace uitest
