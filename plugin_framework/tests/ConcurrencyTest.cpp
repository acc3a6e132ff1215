// Requests reach one object from the user-interface thread and a job's worker thread at once,
// while objects of the same plug-in are created and deleted.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimit.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestDevices.h"
#include "plugin_framework/test_plugins/TestIdentities.h"

namespace {

// Each round creates two objects and deletes both, so the churn thread makes 4000 creations and
// 4000 deletions around the shared object.
constexpr int kRounds = 2000;
// Readers stop when told; this only bounds them.
constexpr int kMaxReaderRounds = 1000000;

using testsupport::WaitUntil;

class ConcurrencyTest : public ::testing::Test {
protected:
    // Reads the object's parameters and configuration until `stop`; counts answers by status.
    void ReadUntilStopped(int32_t index, std::atomic<int>& ok, std::atomic<int>& gone) {
        // The four-byte input of the export-parameters request; -1 is the id that asks the store
        // for every parameter.
        const int32_t all = -1;
        const uint32_t mask = 0;
        // One output buffer serves all four requests of a round; the test never reads what they
        // write into it.
        char output[512];
        // A reader checks `stop_` once per round of four requests, so it may finish up to four
        // requests after the flag is set.
        for (int round = 0; round < kMaxReaderRounds && !stop_.load(); ++round) {
            struct {
                int32_t code;
                const void* input;
                uint32_t inputSize;
            } requests[] = {{kPluginRequestExportParameters, &all, 4},
                            {kPluginRequestExportConfig, "", 1},
                            {kPluginRequestListCommands, &mask, 4},
                            {kPluginRequestListNames, nullptr, 0}};
            for (const auto& r : requests) {
                PluginRequest request =
                    MakePluginRequest(r.input, r.inputSize, output, sizeof output);
                int32_t status = -1;
                // Both reader threads issue these requests for the same index at once, while other
                // threads create and delete objects.
                module_.HandleRequest(index, r.code, &request, &status);
                // Any status other than ok or bad-object fails the test. The bad-object answers
                // are counted apart so each test can check whether a request met a deleted object.
                if (status == kPluginStatusOk) {
                    ++ok;
                } else if (status == kPluginStatusBadObject) {
                    ++gone;
                } else {
                    ADD_FAILURE() << "request " << r.code << " gave status " << status;
                }
            }
        }
    }

    CPluginModule module_{kTestPanelIdentity, std::make_unique<TDeviceAllocator<CTestPanel>>(
                                                  kTestPanelIdentity.typeId)};
    // Set by the churn thread in the first test and by the main thread in the second; each reader
    // reads it once per round.
    std::atomic<bool> stop_{false};
};

TEST_F(ConcurrencyTest, TwoThreadsDriveOneObjectWhileOthersComeAndGo) {
    const int32_t shared = module_.CreateObject();
    // On a fresh module the first object takes index 0.
    ASSERT_EQ(shared, 0);
    std::atomic<int> ok{0};
    std::atomic<int> gone{0};
    std::thread first([&] { ReadUntilStopped(shared, ok, gone); });
    std::thread second([&] { ReadUntilStopped(shared, ok, gone); });
    std::thread churn([&] {
        for (int round = 0; round < kRounds; ++round) {
            int32_t a = module_.CreateObject();
            int32_t b = module_.CreateObject();
            // While the shared object lives, its index must never be handed to a new object.
            EXPECT_NE(a, shared);
            EXPECT_NE(b, shared);
            module_.DeleteObject(a);
            module_.DeleteObject(b);
        }
        // The flag is set only after the last round, so the readers run through the whole churn.
        stop_ = true;
    });
    churn.join();
    first.join();
    second.join();
    EXPECT_GT(ok.load(), 0);
    // A bad-object answer here would mean a request for the shared index met an object that was
    // not there.
    EXPECT_EQ(gone.load(), 0) << "the shared object was never deleted";
    // Every churned object was deleted, so only the shared object is left.
    EXPECT_EQ(module_.GetAllocator().GetObjectCount(), 1u);
}

TEST_F(ConcurrencyTest, DeletingAnObjectDuringItsRequestsEndsThemCleanly) {
    const int32_t index = module_.CreateObject();
    std::atomic<int> ok{0};
    std::atomic<int> gone{0};
    std::thread first([&] { ReadUntilStopped(index, ok, gone); });
    std::thread second([&] { ReadUntilStopped(index, ok, gone); });
    // The deletion comes only after the readers have had 50 successful answers, so it lands while
    // requests are under way.
    EXPECT_TRUE(WaitUntil([&] { return ok.load() >= 50; }));
    EXPECT_EQ(module_.DeleteObject(index), 1);
    // Waiting for two bad-object answers makes sure requests made after the deletion are seen
    // before the readers stop.
    EXPECT_TRUE(WaitUntil([&] { return gone.load() >= 2; }));
    stop_ = true;
    first.join();
    second.join();
    EXPECT_GT(gone.load(), 0) << "requests after the deletion find no object";
    EXPECT_EQ(module_.GetAllocator().GetObjectCount(), 0u);
}

}  // namespace
