#pragma once

#include <memory>

#include "WaitLimit.h"
#include "channels/serial/Modem.h"
#include "link/ChannelTimings.h"

// Short pauses of the modem dialogue for tests against the modem simulator, whose escape
// sequence needs 30 ms of silence; the waits for answers that come are long.
inline std::unique_ptr<CModem> MakeFastModem() {
    ModemTimings timings;
    timings.dialMs = testsupport::kWaitLimitMs;
    timings.escapeGuardMs = 60;
    timings.dtrDropMs = 5;
    timings.hangUpAnswerMs = testsupport::kWaitLimitMs;
    auto modem = std::make_unique<CModem>();
    modem->SetTimings(timings);
    return modem;
}

// The modem channel's own answer wait, which the tests of a silent modem wait out.
inline ChannelTimings FastModemChannelTimings() {
    ChannelTimings timings;
    timings.modemAnswerMs = testsupport::kDeviceAnswerMs;
    return timings;
}
