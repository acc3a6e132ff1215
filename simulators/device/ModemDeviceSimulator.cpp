/*
 * Connects the modem emulator to the line front end: its replies go up the line, data-phase bytes
 * go to the device session, and its pauses wait on the stop event.
 */
#include "ModemDeviceSimulator.h"

namespace devsim {

CModemDeviceSimulator::CModemDeviceSimulator(std::shared_ptr<CDeviceEngine> engine,
                                             ModemBehaviour behaviour)
    : CLineFrontEnd(std::move(engine)),
      modem_(
          std::move(behaviour),
          [this](std::string_view bytes) {
              WriteLine(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
          },
          [this](const uint8_t* data, size_t length) { ToDevice(data, length); },
          [this](uint32_t milliseconds) { Pause(milliseconds); }) {}

}  // namespace devsim
