/*
 * Sends one command packet to address 0 and turns its outcome into progress and result lines on
 * the connector, each tagged with the command code. answerLength is reset first, so any failure
 * leaves it at 0. A nonzero result above kMaxDeviceErrorCode is posted with its number; lower ones
 * use the device error table.
 */
#include "jobs/SimpleCommand.h"

#include <algorithm>

#include "base/CodeTables.h"
#include "protocol/Connector.h"
#include "protocol/RequestPacket.h"

bool RunSimpleCommand(CConnector& connector, int timeoutMs, int code,
                      std::span<const uint8_t> request, std::span<uint8_t> answer,
                      size_t& answerLength) {
    answerLength = 0;
    connector.PostProgress("Команда: " + GetCommandName(code), code);
    connector.SetTimeout(timeoutMs);
    CRequestPacket packet;
    if (!packet.InitCommand(0, code, timeoutMs) ||
        !packet.GetPayload().AppendBytes(request.data(), request.size()) ||
        !connector.Transact(&packet)) {
        return false;
    }
    const int result = packet.GetResultCode();
    if (result != 0) {
        connector.PostResult(result > kMaxDeviceErrorCode
                                 ? "Ошибка выполнения команды. Код = " + std::to_string(result)
                                 : GetDeviceErrorText(result),
                             code, true);
        return false;
    }
    const CByteBuffer& data = packet.GetAnswer();
    // An answer longer than the buffer is cut to the buffer's size without any error.
    answerLength = std::min(data.GetRemaining(), answer.size());
    std::copy_n(data.GetCurrent(), answerLength, answer.begin());
    connector.PostResult(" - OK", code, false);
    return true;
}
