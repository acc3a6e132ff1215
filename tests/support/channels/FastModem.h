#pragma once

#include <memory>

#include "link/ChannelTimings.h"
#include "channels/serial/Modem.h"

// Short waits of the modem dialogue for tests against the modem simulator, whose escape
// sequence needs 30 ms of silence.
inline std::unique_ptr<CModem> MakeFastModem() {
    ModemTimings timings;
    timings.dialMs = 2000;
    timings.escapeGuardMs = 60;
    timings.dtrDropMs = 5;
    timings.hangUpAnswerMs = 2000;
    auto modem = std::make_unique<CModem>();
    modem->SetTimings(timings);
    return modem;
}

// The modem channel's own answer wait, short as well.
inline ChannelTimings FastModemChannelTimings() {
    ChannelTimings timings;
    timings.modemAnswerMs = 300;
    return timings;
}
