/*
 * Searches a class's models linearly for the one whose type id matches exactly. The first match
 * wins, and a miss throws std::invalid_argument naming the id.
 */
#include "transmitter/devices/TransmitterModel.h"

#include <stdexcept>
#include <string>

const TransmitterModel& FindTransmitterModel(std::span<const TransmitterModel> models,
                                             std::string_view typeId) {
    for (const TransmitterModel& model : models) {
        if (model.typeId == typeId) {
            return model;
        }
    }
    throw std::invalid_argument("no transmitter model " + std::string(typeId));
}
