/*
 * Answers transparent requests by handing their body to the command engine that EngineOfDevice
 * picks from engines_ for the request's device ID.
 */
#include "EngineFakeDevice.h"

namespace stationsim {

bool CEngineFakeDevice::Transact(std::span<const uint8_t> request, Bytes& answer,
                                 std::string& error) {
    // Fewer than eight bytes leave no room for the two little-endian words.
    if (request.size() < 8) {
        error = kTextBadRequest;
        return false;
    }
    const auto deviceId = static_cast<int>(GetU32(request.data()));
    const auto kind = static_cast<int>(GetU32(request.data() + 4));
    auto body = devsim::EngineOfDevice(engines_, deviceId)
                    .HandleTransparent(deviceId, kind, request.data() + 8, request.size() - 8);
    if (!body) {
        error = kTextNoAnswer;
        return false;
    }
    answer.assign(body->begin(), body->end());
    return true;
}

}  // namespace stationsim
