#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "DeviceEngine.h"
#include "WaitLimit.h"
#include "link/ConnectorDevice.h"
#include "link/Protocol.h"
#include "protocol/Connector.h"
#include "protocol/RequestPacket.h"

// Header only, for suites that link irvak_core and irvak_device_simulator: one whole job through
// the real connector and a channel against the simulated transmitter (DeviceID 1234, password
// "85207", model 5, version 1.2.A.3): Open with authentication, command 14, a block written and
// read back, Close, each with the progress lines the user sees.
inline constexpr int kSimDeviceId = 1234;
inline constexpr uint32_t kSimPasswordKey = 0x101211DD;  // "85207" with DeviceID 1234

inline std::vector<uint8_t> AnswerData(CRequestPacket& packet) {
    CByteBuffer& answer = packet.GetAnswer();
    return {answer.GetCurrent(), answer.GetCurrent() + answer.GetRemaining()};
}

// Aims the connector at the channel with a fresh stream protocol and the simulator's keys.
inline void PrepareJob(CConnector& connector, CConnectorDevice& channel,
                       int timeoutMs = testsupport::kDeviceAnswerMs) {
    connector.SetChannel(&channel);
    channel.AttachProtocol(connector.CreateStreamProtocol());
    connector.SetDeviceId(kSimDeviceId);
    connector.SetPasswordKey(kSimPasswordKey);
    connector.SetTimeout(timeoutMs);
}

// What the progress dialog's "Отмена" does: the stop flag, and five wake-ups of the answer wait.
inline void PressCancel(CConnector& connector, CConnectorDevice& channel) {
    connector.SetStop(true);
    for (int i = 0; i < 5 && channel.GetProtocol(); ++i) {
        channel.GetProtocol()->SignalAnswer();
    }
}

inline void RunWholeJob(CConnector& connector, devsim::CDeviceEngine& engine,
                        const std::string& channelDescription) {
    ASSERT_TRUE(connector.Open()) << ::testing::PrintToString(TakeLines(connector));
    EXPECT_EQ(TakeLines(connector),
              (std::vector<std::string>{"0|-1|Открытие соединения (" + channelDescription + ") ...",
                                        "1|-1| - OK"}));
    EXPECT_TRUE(engine.HasSession());

    CRequestPacket query;
    query.InitCommand(0, 14, connector.GetTimeout());
    ASSERT_TRUE(connector.Transact(&query)) << ::testing::PrintToString(TakeLines(connector));
    EXPECT_EQ(query.GetResultCode(), 0);
    // DeviceID 1234, model 5, version 1.2.A.3.
    EXPECT_EQ(AnswerData(query), (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 5, 1, 2, 'A', 3}));

    // Long enough that its frame is cut into several USB reports; every byte value on the way.
    std::vector<uint8_t> block(100);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(0xFF - i * 7);
    }
    block[10] = '+';  // data that looks like a modem escape is data
    block[11] = '+';
    block[12] = '+';
    CRequestPacket write;
    write.InitCommand(0, 1, connector.GetTimeout());
    write.GetPayload().AppendBytes(block.data(), block.size());
    ASSERT_TRUE(connector.Transact(&write)) << ::testing::PrintToString(TakeLines(connector));
    EXPECT_EQ(write.GetResultCode(), 0);
    CRequestPacket read;
    read.InitCommand(0, 2, connector.GetTimeout());
    ASSERT_TRUE(connector.Transact(&read)) << ::testing::PrintToString(TakeLines(connector));
    EXPECT_EQ(AnswerData(read), block);
    EXPECT_TRUE(TakeLines(connector).empty());

    ASSERT_TRUE(connector.Close());
    EXPECT_EQ(TakeLines(connector),
              (std::vector<std::string>{"0|-1|Закрытие соединения ...", "1|-1| - OK"}));
    EXPECT_EQ(connector.GetDeviceId(), -1);

    auto requests = engine.GetRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, 2);
    EXPECT_EQ(requests[1].code, 14);
    EXPECT_EQ(requests[2].code, 1);
    EXPECT_EQ(requests[2].data, block);
    EXPECT_EQ(requests[3].code, 2);
}
