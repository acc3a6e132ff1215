#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "protocol/RequestPacket.h"

namespace {

// DeviceID 1234, password "85207" (key 0x101211DD), random word 0x1234, session key 0xCAFEBABE.
// Worked out by hand from the tables:
//   header      D2 04 00 00 | 00 00 00 00 | CRC 0xA6F2 -> F2 A6
//   payload     34 12 | 02 | BE BA FE CA | CRC 0xD81E -> 1E D8
//   scrambled with the password key: 15 EA 12 C8 22 2C D7 43 33
//   frame       "RVRV", length 0x17, version 0x10, direction 1, then header and payload
//               scrambled with the frame key 0x3C5A7E91.
const std::vector<uint8_t> kAuthenticationFrame = {
    0x52, 0x56, 0x52, 0x56, 0x17, 0x00, 0x10, 0x01, 0xA4, 0x68, 0x9A, 0xE5, 0xB8, 0xD8,
    0x2D, 0x07, 0xB3, 0xAC, 0xD2, 0x45, 0xC3, 0xD9, 0xED, 0x27, 0x76, 0x30, 0x7B};

// Command 14 to address 0 in that session, random word 0x0102:
//   payload     02 01 | 09 | 00 | 0E | CRC 0xCC76 -> 76 CC
//   scrambled with the session key: 28 AA 0F 91 04 15 36
const std::vector<uint8_t> kCommandFrame = {0x52, 0x56, 0x52, 0x56, 0x15, 0x00, 0x10, 0x01, 0xA4,
                                            0x68, 0x9A, 0xE5, 0xB8, 0xD8, 0x2D, 0x07, 0xB3, 0xAC,
                                            0xEF, 0x05, 0xA4, 0x07, 0xAC, 0xAE, 0xEF};

TEST(ConnectorGolden, AuthenticationAndCommandFrames) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    devsim::CTcpDeviceSimulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(0, error)) << error;
    NetSession session(simulator.GetPort(), 1234, 0x101211DD);
    CConnector& connector = session.connector;
    connector.SetRandomSource(FixedRandom({0x1234, 0xCAFEBABE}));

    ASSERT_TRUE(connector.Open());
    EXPECT_EQ(simulator.GetEngine().GetSessionKey(), 0xCAFEBABEu);
    EXPECT_EQ(session.channel.GetSessionKey(), 0xCAFEBABEu);
    CRequestPacket packet;
    packet.InitCommand(0, 14, 2000, 0x0102);
    ASSERT_TRUE(connector.Transact(&packet));
    connector.Close();

    auto frames = simulator.GetReceivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], kAuthenticationFrame);
    EXPECT_EQ(frames[1], kCommandFrame);
}

TEST(ConnectorGolden, SessionKeyIsFullWidthFromTheSystem) {
    // Twelve keys of 15 bits would all stay below 0x8000; the system's source does not.
    uint32_t high = 0;
    for (int i = 0; i < 12; ++i) {
        high |= DrawSystemRandom() & 0xFFFF8000u;
    }
    EXPECT_NE(high, 0u);
}

}  // namespace
