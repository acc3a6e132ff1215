// The helper's lock: objects are created, saved and removed on one thread while another walks
// the list and answers host callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"

namespace {

using devicetest::HelperFixture;

class ConcurrencyTest : public HelperFixture {};

TEST_F(ConcurrencyTest, ChangesAndWalksOfTheListDoNotRace) {
    Start();
    CDeviceObject* transmitter = Add("SPI.TEST.01", -1, -1);
    ASSERT_NE(transmitter, nullptr);
    constexpr int kRounds = 40;
    std::atomic<bool> done{false};

    // The editor thread creates a panel and a module in each round, reports a parameter change for
    // the panel through the host callback and removes the module again, so every round leaves
    // exactly one new object. A failed create stops the rounds early, and the count checked after
    // the join then fails.
    std::thread editor([&] {
        std::vector<CDeviceObject*> kept;
        for (int i = 0; i < kRounds; ++i) {
            CDeviceObject* panel = helper_->CreateObject(-1, "PKP.TEST.01", nullptr);
            CDeviceObject* module = helper_->CreateObject(-1, "EXT.TEST.01", nullptr);
            if (panel == nullptr || module == nullptr) {
                break;
            }
            // The payload is two int32 values with the panel's id first, sent with no reply
            // buffer.
            const int32_t edit[2] = {panel->GetObjectId(), 1};
            CDeviceHelper::HostCallback(helper_.get(), "PKP.TEST.01", kHostCodeParameterChanged,
                                        edit, sizeof edit, nullptr, 0, nullptr);
            helper_->RemoveObject(module);
            kept.push_back(panel);
        }
        done = true;
    });
    int walks = 0;
    // The `walks == 0` term makes sure the list is walked at least once, even when the editor has
    // already finished before this loop begins.
    while (!done || walks == 0) {
        std::vector<CDeviceObject*> related;
        helper_->CollectRelatedObjects(transmitter, -1, related);
        helper_->FindObjectByDeviceID(12345);
        uint8_t output[4096];
        uint32_t length = 0;
        const int32_t id = transmitter->GetObjectId();
        CDeviceHelper::HostCallback(helper_.get(), "SPI.TEST.01", kHostCodeOutputRecords, &id,
                                    sizeof id, output, sizeof output, &length);
        helper_->GetObjects();
        ++walks;
    }
    editor.join();

    // The transmitter plus one kept panel per round makes 41 objects, and each of them must have
    // its own id.
    const std::vector<CDeviceObject*> objects = helper_->GetObjects();
    ASSERT_EQ(objects.size(), 1u + kRounds);
    std::set<int32_t> ids;
    for (CDeviceObject* object : objects) {
        ids.insert(object->GetObjectId());
    }
    EXPECT_EQ(ids.size(), objects.size());
    // The test expects each parameter change reported for a panel to leave one pending command on
    // the transmitter.
    EXPECT_EQ(transmitter->GetPendingCommands().size(), static_cast<size_t>(kRounds));
    // After a new start the same 41 objects are expected again, so the changes made on the editor
    // thread must have reached the store.
    Start();
    EXPECT_EQ(helper_->GetObjects().size(), 1u + kRounds);
}

}  // namespace
