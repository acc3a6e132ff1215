// Device records: identity accessors, requests, look-ups over the tree, removal of subtrees and
// the server state.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "base/CodeTables.h"

namespace {

using devicetest::HelperFixture;

// Gathers the object IDs in the order given, so two lists of objects compare by ID and by order in
// one EXPECT_EQ.
std::vector<int32_t> IdsOf(const std::vector<CDeviceObject*>& objects) {
    std::vector<int32_t> ids;
    for (CDeviceObject* object : objects) {
        ids.push_back(object->GetObjectId());
    }
    return ids;
}

// Each test runs after the base fixture's set-up and a call to Start(), so helper_ is ready for
// Add and the look-ups.
class ObjectTreeTest : public HelperFixture {
protected:
    void SetUp() override {
        THelperFixture::SetUp();
        Start();
    }

    // A null object maps to 0, so a missing result compares as an ID instead of being
    // dereferenced.
    int32_t IdOf(CDeviceObject* object) const {
        return object != nullptr ? object->GetObjectId() : 0;
    }
};

// The arguments of Add come back through the accessors: Add("PKP.TEST.01", 21, 100, 5, 1) gives
// DeviceID 21, PID 100, address 5 and partition 1. The display name, kind, type code and type
// flags come from the type alone.
TEST_F(ObjectTreeTest, IdentityAccessorsAndPluginIdentity) {
    CDeviceObject* panel = Add("PKP.TEST.01", 21, 100, 5, 1);
    EXPECT_EQ(panel->GetTypeId(), "PKP.TEST.01");
    EXPECT_EQ(panel->GetDisplayName(), "Тестовый ПКП");
    EXPECT_EQ(panel->GetKind(), kDeviceKindPkp);
    EXPECT_EQ(panel->GetTypeCode(), 0x61u);
    EXPECT_EQ(panel->GetTypeFlags(), 0u);
    EXPECT_EQ(panel->GetDeviceID(), 21);
    EXPECT_EQ(panel->GetPID(), 100);
    EXPECT_EQ(panel->GetAddress(), 5);
    EXPECT_EQ(panel->GetPartition(), 1);
    EXPECT_EQ(panel->GetDeviceFlags(), 0);
    EXPECT_EQ(panel->GetVersion(), 0);

    // The first call sets bits 0x5. The second sets 0x2 and clears 0x4, so 0x5 becomes 0x3.
    ASSERT_TRUE(panel->ModifyDeviceFlags(0x5, 0));
    ASSERT_TRUE(panel->ModifyDeviceFlags(0x2, 0x4));
    EXPECT_EQ(panel->GetDeviceFlags(), 0x3);
    // Only the leading digits of "12abc" count, so the version reads as 12.
    ASSERT_TRUE(panel->SetConfigValue("Version", "12abc"));
    EXPECT_EQ(panel->GetVersion(), 12);
    ASSERT_TRUE(panel->SetPID(7));
    ASSERT_TRUE(panel->SetAddress(8));
    ASSERT_TRUE(panel->SetPartition(9));
    EXPECT_EQ(panel->GetPID(), 7);
    EXPECT_EQ(panel->GetAddress(), 8);
    EXPECT_EQ(panel->GetPartition(), 9);

    // The type ending in 1000 reports type code 1000 and type flag 0x40000, where the panel's
    // flags were 0.
    CDeviceObject* flagged = Add("EXT.TEST.1000", 1, 100);
    EXPECT_EQ(flagged->GetTypeCode(), 1000u);
    EXPECT_EQ(flagged->GetTypeFlags(), 0x40000u);
    EXPECT_EQ(flagged->GetKind(), kDeviceKindExt);
}

TEST_F(ObjectTreeTest, RequestsReachThePlugin) {
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    std::vector<int32_t> codes;
    // Both calls fill the one vector, and the expected list holds the results of both.
    ASSERT_TRUE(transmitter->GetCommandCodes(0, codes));
    ASSERT_TRUE(transmitter->GetCommandCodes(2, codes));
    EXPECT_EQ(codes, (std::vector<int32_t>{13, 15, 16, 15}));

    // The defaults build 03 00 00 00 3C 00 01 00.
    uint8_t block[16] = {};
    uint32_t length = 0;
    ASSERT_TRUE(transmitter->BuildCommand(15, block, sizeof block, length));
    const uint8_t expected[8] = {0x03, 0, 0, 0, 0x3C, 0, 0x01, 0};
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(std::memcmp(block, expected, 8), 0);
    // Seven bytes can't hold the eight-byte command, so the build fails.
    EXPECT_FALSE(transmitter->BuildCommand(15, block, 7, length));
    const uint8_t answer[8] = {0x07, 0, 0, 0, 0x1E, 0, 0, 0};
    std::memcpy(block, answer, sizeof answer);
    // The answer to code 16 sets parameters 257 and 258: byte 0x07 reads as "7" and 0x1E as "30".
    ASSERT_TRUE(transmitter->AcceptAnswer(16, block, sizeof answer, length));
    EXPECT_EQ(Parameter(transmitter, 257), "7");
    EXPECT_EQ(Parameter(transmitter, 258), "30");
    std::string missing;
    EXPECT_FALSE(transmitter->GetParameterValue(9999, missing));

    CDeviceObject* module = Add("EXT.TEST.01", 31, 100, 7);
    // The address list is kept as parameter 257, joined with commas.
    ASSERT_TRUE(module->SetAddressList({4, 9, 12}));
    std::vector<int32_t> addresses;
    ASSERT_TRUE(module->QueryAddressList(addresses));
    EXPECT_EQ(addresses, (std::vector<int32_t>{4, 9, 12}));
    EXPECT_EQ(Parameter(module, 257), "4,9,12");

    CDeviceObject* bus = Add("BUS.TEST.01", 41, 100);
    // Records are split at ';' and their fields at ','. "7,3,1" gives group index 7, owner address
    // 3 and output number 1. The second record's owner object ID stays 0.
    ASSERT_TRUE(bus->ImportParameters("257=7,3,1;2,4,0;\r\n"));
    std::vector<ControlOutputRecord> records;
    ASSERT_TRUE(bus->QueryRecords(records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].groupIndex, 7);
    EXPECT_EQ(records[0].ownerAddress, 3);
    EXPECT_EQ(records[0].outputNumber, 1);
    EXPECT_EQ(records[1].ownerObjectId, 0);
}

TEST_F(ObjectTreeTest, LookUpsFollowTheIdentityKeys) {
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    CDeviceObject* other = Add("SPI.TEST.01", 200, -1);
    CDeviceObject* partition = Add("PAR.TEST.01", 11, 100, 1);
    CDeviceObject* panelA = Add("PKP.TEST.01", 21, 100, 5, 1);
    CDeviceObject* panelB = Add("PKP.TEST.01", 22, 100, 6, 1);
    CDeviceObject* module = Add("EXT.TEST.01", 31, 100, 7);
    CDeviceObject* elsewhere = Add("PKP.TEST.01", 23, 200, 5, 1);

    EXPECT_EQ(helper_->FindObjectByDeviceID(22), panelB);
    EXPECT_EQ(helper_->FindObjectByDeviceID(999), nullptr);
    // A transmitter is its own master. Any other device finds the transmitter whose DeviceID
    // equals its PID, so PID 100 finds transmitter and PID 200 finds other.
    EXPECT_EQ(helper_->GetMasterTransmitter(transmitter), transmitter);
    EXPECT_EQ(helper_->GetMasterTransmitter(panelA), transmitter);
    EXPECT_EQ(helper_->GetMasterTransmitter(elsewhere), other);
    // Address 5 is used under both PIDs, and the PID tells them apart. The kind must match as
    // well, so asking for an Ext at address 5 finds nothing.
    EXPECT_EQ(helper_->FindChild(100, 5, kDeviceKindPkp), panelA);
    EXPECT_EQ(helper_->FindChild(200, 5, kDeviceKindPkp), elsewhere);
    EXPECT_EQ(helper_->FindChild(100, 5, kDeviceKindExt), nullptr);
    // panelA and panelB are both in partition 1, and panelA, added first, is returned.
    EXPECT_EQ(helper_->FindPartitionMember(100, 1), panelA);
    EXPECT_EQ(helper_->FindTransmitterChild(100, false), partition);

    std::vector<CDeviceObject*> related;
    // A kind of -1 takes every kind. The result keeps creation order and leaves out the
    // transmitter itself and the device under PID 200.
    helper_->CollectRelatedObjects(transmitter, -1, related);
    EXPECT_EQ(IdsOf(related), IdsOf({partition, panelA, panelB, module}));
    related.clear();
    helper_->CollectRelatedObjects(transmitter, kDeviceKindPkp, related);
    EXPECT_EQ(IdsOf(related), IdsOf({panelA, panelB}));

    // A transmitter's PID refers to nothing: a device whose DeviceID is -1 is no transmitter's
    // parent and a child whose PID is -1 finds no transmitter but one of DeviceID -1.
    CDeviceObject* fresh = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    CDeviceObject* freshChild = helper_->CreateObject(-1, "PKP.TEST.01", nullptr);
    EXPECT_EQ(helper_->GetMasterTransmitter(freshChild), fresh);
    related.clear();
    helper_->CollectRelatedObjects(fresh, -1, related);
    EXPECT_EQ(IdsOf(related), IdsOf({freshChild}));
}

// A panel with device flag 1 counts as a partition's master only within its own partition. Here
// panel 23, flagged in partition 2, gives partition 1 no master (-1). Once both panels are
// flagged, panelA's address 5 is returned, not panelB's 6.
TEST_F(ObjectTreeTest, PartitionMasterAddress) {
    Add("SPI.TEST.01", 100, -1);
    CDeviceObject* partition = Add("PAR.TEST.01", 11, 100, 1);
    CDeviceObject* panelA = Add("PKP.TEST.01", 21, 100, 5, 1);
    CDeviceObject* panelB = Add("PKP.TEST.01", 22, 100, 6, 1);
    CDeviceObject* otherPartitionMaster = Add("PKP.TEST.01", 23, 100, 7, 2);
    ASSERT_TRUE(otherPartitionMaster->ModifyDeviceFlags(1, 0));
    EXPECT_EQ(helper_->GetPartitionMasterAddress(partition), -1);
    ASSERT_TRUE(panelB->ModifyDeviceFlags(1, 0));
    EXPECT_EQ(helper_->GetPartitionMasterAddress(partition), 6);
    ASSERT_TRUE(panelA->ModifyDeviceFlags(1, 0));
    EXPECT_EQ(helper_->GetPartitionMasterAddress(partition), 5);
    // No transmitter: no master.
    EXPECT_EQ(helper_->GetPartitionMasterAddress(Add("PAR.TEST.01", 12, 555, 1)), -1);
}

TEST_F(ObjectTreeTest, RemovingATransmitterTreeKeepsTheTransmitterAndOnRequestUnlistedDevices) {
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    CDeviceObject* other = Add("SPI.TEST.01", 200, -1);
    Add("PAR.TEST.01", 11, 100, 1);
    Add("PKP.TEST.01", 21, 100, 5, 1);
    CDeviceObject* flagged = Add("EXT.TEST.1000", 32, 100, 8);
    Add("EXT.TEST.01", 31, 100, 7);
    CDeviceObject* bus = Add("BUS.TEST.01", 41, 100, 0);
    CDeviceObject* foreign = Add("PKP.TEST.01", 23, 200, 5, 1);
    // The IDs are taken now, so the checks after the reload need no pointer to a removed object.
    const int32_t flaggedId = flagged->GetObjectId();
    const int32_t busId = bus->GetObjectId();

    // The devices that the device's configuration never names: the module without an address
    // list and the control-group bus.
    helper_->RemoveObjectTree(transmitter, true);
    // The partition, the panel and the module under PID 100 are gone. The transmitter itself and
    // everything under PID 200 stay.
    EXPECT_EQ(IdsOf(helper_->GetObjects()), IdsOf({transmitter, other, flagged, bus, foreign}));
    EXPECT_EQ(helper_->FindTransmitterChild(100, true), nullptr);
    EXPECT_EQ(helper_->FindTransmitterChild(100, false), flagged);
    // Without the flag, the flagged module and the bus go too, leaving the transmitter and the
    // other tree.
    helper_->RemoveObjectTree(transmitter, false);
    EXPECT_EQ(IdsOf(helper_->GetObjects()), IdsOf({transmitter, other, foreign}));
    // The store follows.
    Start();
    EXPECT_EQ(helper_->FindObject(flaggedId), nullptr);
    EXPECT_EQ(helper_->FindObject(busId), nullptr);
    EXPECT_EQ(helper_->GetObjects().size(), 3u);

    // Transmitters of DeviceID -1 are roots, not each other's children.
    CDeviceObject* freshA = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    CDeviceObject* freshB = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    // freshB has DeviceID -1 like freshA, yet it isn't taken as part of freshA's tree, so both
    // remain.
    helper_->RemoveObjectTree(freshA, false);
    EXPECT_EQ(helper_->FindObject(freshA->GetObjectId()), freshA);
    EXPECT_EQ(helper_->FindObject(freshB->GetObjectId()), freshB);
}

// The partition's tree is the panels with the same PID and partition number. panel2 is in
// partition 2 and foreign is under PID 200, so both stay, as does the partition object itself.
TEST_F(ObjectTreeTest, RemovingAPartitionTreeRemovesItsPanelsOnly) {
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    CDeviceObject* partition = Add("PAR.TEST.01", 11, 100, 1);
    CDeviceObject* partition2 = Add("PAR.TEST.01", 12, 100, 2);
    Add("PKP.TEST.01", 21, 100, 5, 1);
    Add("PKP.TEST.01", 22, 100, 6, 1);
    CDeviceObject* panel2 = Add("PKP.TEST.01", 23, 100, 7, 2);
    CDeviceObject* foreign = Add("PKP.TEST.01", 24, 200, 8, 1);
    helper_->RemoveObjectTree(partition, false);
    EXPECT_EQ(IdsOf(helper_->GetObjects()),
              IdsOf({transmitter, partition, partition2, panel2, foreign}));
    // Other kinds have no tree.
    helper_->RemoveObjectTree(panel2, false);
    // Removing the panel's tree removes nothing, not even the panel, so five objects remain.
    EXPECT_EQ(helper_->GetObjects().size(), 5u);
}

// A station server as the adapter would show it.
class FakeServer : public CServerStatusSource {
public:
    std::map<int32_t, int32_t> deviceIds;  // Number -> device record ID
    // Keyed by the device record ID that GetDeviceByNumber hands out, so that ID leads to the
    // object record.
    std::map<int32_t, ObjectRecord> objects;
    bool connected = true;

    // On a match only device.id is filled in; an unknown number returns false and leaves the
    // record untouched.
    bool GetDeviceByNumber(int32_t number, DeviceRecord& device) override {
        auto it = deviceIds.find(number);
        if (it == deviceIds.end()) {
            return false;
        }
        device.id = it->second;
        return true;
    }
    bool IsConnected() override { return connected; }
    bool GetObjectByDeviceId(int32_t deviceId, ObjectRecord& object) override {
        auto it = objects.find(deviceId);
        if (it == objects.end()) {
            return false;
        }
        object = it->second;
        return true;
    }
};

TEST_F(ObjectTreeTest, ServerStateFollowsTheStationServer) {
    CDeviceObject* transmitter = Add("SPI.TEST.01", 100, -1);
    CDeviceObject* panel = Add("PKP.TEST.01", 21, 100, 5, 1);
    // No station session: every state stays 0.
    EXPECT_FALSE(helper_->RefreshServerStatus(transmitter));
    EXPECT_EQ(transmitter->GetServerState(), 0);

    FakeServer server;
    helper_->SetStationAdapter(&server, nullptr);
    struct Case {
        const char* what;
        bool known;
        bool connected;
        bool hasObject;
        std::string settings;
        uint32_t state;
        int32_t expected;
    };
    const Case cases[] = {
        {"unknown device", false, true, false, "", 0, 0},
        {"not connected", true, false, true, "Timer.2=5\r\n", 0x1000000, 0},
        {"no object record", true, true, false, "", 0, 1},
        {"timers and alarm", true, true, true, "Timer.2=0\r\nTimer.4=3\r\n", 0x4000000, 2},
        {"alarm without timers", true, true, true, "Timer.1=5\r\nTimer.3=0\r\n", 0x7000000, 1},
        {"timers without alarm", true, true, true, "Timer.3=1\r\n", 0x0800000, 1},
    };
    // RefreshServerStatus returns true only when the state differs from the one before it. The
    // first two cases stay 0 and return false; "no object record" moves 0 to 1 and returns true.
    int32_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.deviceIds.clear();
        server.objects.clear();
        if (c.known) {
            // The transmitter's DeviceID 100 is the number looked up, and 555 is the device record
            // under which the object record is found.
            server.deviceIds[100] = 555;
        }
        if (c.hasObject) {
            server.objects[555] = {c.settings, c.state};
        }
        server.connected = c.connected;
        EXPECT_EQ(helper_->RefreshServerStatus(transmitter), c.expected != previous);
        EXPECT_EQ(transmitter->GetServerState(), c.expected);
        previous = c.expected;
    }
    // Only transmitters have a server state.
    server.deviceIds[21] = 556;
    EXPECT_FALSE(helper_->RefreshServerStatus(panel));
    EXPECT_EQ(panel->GetServerState(), 0);
    helper_->SetStationAdapter(nullptr, nullptr);
}

TEST_F(ObjectTreeTest, ServerStateIsReadWhenTheStoreLoads) {
    Add("SPI.TEST.01", 100, -1);
    FakeServer server;
    // Number 100 is known but has no object record, the case that gives state 1 in the test above.
    server.deviceIds[100] = 1;
    // The helper is rebuilt so the adapter is in place before LoadStore reads the stored
    // transmitter.
    helper_.reset();
    helper_ = std::make_unique<CDeviceHelper>(
        ui_, CDeviceHelper::Folders{DataFolder(), IRVAK_TEST_PLUGIN_DIR});
    helper_->SetStationAdapter(&server, nullptr);
    ASSERT_TRUE(helper_->LoadStore());
    EXPECT_EQ(helper_->FindObject(1)->GetServerState(), 1);
    helper_->SetStationAdapter(nullptr, nullptr);
}

TEST_F(ObjectTreeTest, ConstructionReadsTheIniAndSetsUpThePortChannel) {
    WriteData(CDeviceHelper::kIniFileName, "[Main]\nChannel=Channel.NET\n");
    Start();
    EXPECT_EQ(helper_->GetConfig().GetString("Main", "Channel"), "Channel.NET");
    // The connector's channel is the port channel itself, which starts with device ID -1.
    EXPECT_EQ(helper_->GetConnector().GetChannel(), &helper_->GetPortChannel());
    EXPECT_EQ(helper_->GetPortChannel().GetDeviceId(), -1);
    EXPECT_EQ(helper_->GetUsbChannel().GetSectionName(), "Channel.USB");
    EXPECT_EQ(helper_->GetModemChannel().GetSectionName(), "Channel.Modem");
    EXPECT_EQ(helper_->GetLanChannel().GetSectionName(), "Channel.Lan");
    EXPECT_EQ(helper_->GetNetChannel().GetSectionName(), "Channel.NET");
    EXPECT_EQ(helper_->GetModuleManager().GetModuleCount(), 6u);
}

}  // namespace
