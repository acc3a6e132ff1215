// Requests through the host from two threads while another thread creates and deletes objects.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/ObjectModuleManager.h"

namespace {

// The shared object is created and configured before the threads start. Two readers then loop on
// it while the main thread creates and deletes two other objects 500 times. Readers count
// mismatches in an atomic instead of asserting from a worker thread.
TEST(HostThreadTest, RequestsOnOneObjectWhileEntriesComeAndGo) {
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, IRVAK_TEST_PLUGIN_DIR);
    ASSERT_TRUE(manager.LoadAll());
    int32_t entry = -1;
    CPluginObject* shared = manager.CreateObject("PKP.TEST.01", "Новый модуль", "1", entry);
    ASSERT_NE(shared, nullptr);
    // The readers expect the parameter and config answers that follow this import ("ID=1" gives
    // config "1"), so it must succeed first.
    ASSERT_TRUE(shared->SendText(kPluginRequestImportConfig, "ID=1"));

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    auto reader = [&] {
        const int32_t all = -1;
        // The round limit ends a reader even without the stop flag; the main thread sets the flag
        // after its 500 rounds.
        for (int round = 0; round < 1000000 && !stop.load(); ++round) {
            std::string parameters;
            std::string config;
            if (!shared->RequestText(kPluginRequestExportParameters, &all, 4, parameters, 16) ||
                parameters != "257=1\r\n258=\r\n259=0\r\n" ||
                !shared->RequestText(kPluginRequestExportConfig, "ID", 3, config) ||
                config != "1") {
                ++failures;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    for (int round = 0; round < 500; ++round) {
        int32_t a = -1;
        int32_t b = -1;
        ASSERT_NE(manager.CreateObject("PKP.TEST.01", "Новый модуль", "2", a), nullptr);
        ASSERT_NE(manager.CreateObject("SPI.TEST.01", "Новый модуль", "3", b), nullptr);
        // A newly created entry must never hand back the shared object.
        EXPECT_NE(manager.GetPluginObject(a), shared);
        EXPECT_TRUE(manager.DeleteObject(a));
        EXPECT_TRUE(manager.DeleteObject(b));
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // The first entry still maps to the same object after every other entry came and went.
    EXPECT_EQ(manager.GetPluginObject(entry), shared);
}

}  // namespace
