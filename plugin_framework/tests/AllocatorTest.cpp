/*
 * Tests TDeviceAllocator with two device classes. CCountedDevice counts live objects in
 * gLiveDevices, which SetUp resets, so a test can see the exact moment an object is destroyed.
 * CFailingDevice throws from its constructor. Together they check naming by type id, reuse of the
 * lowest free index, indices outside the slots, objects kept alive by a held pointer after Delete,
 * failed construction, and destruction of leftover objects with the allocator.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "plugin_framework/DeviceAllocator.h"

namespace {

// Not atomic; every test here creates and destroys objects from one thread.
int gLiveDevices = 0;

class CCountedDevice : public CDevice {
public:
    explicit CCountedDevice(Allocator& allocator) : CDevice(allocator) { ++gLiveDevices; }
    ~CCountedDevice() override { --gLiveDevices; }
};

class CFailingDevice : public CDevice {
public:
    explicit CFailingDevice(Allocator& allocator) : CDevice(allocator) {
        throw std::runtime_error("no room");
    }
};

class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { gLiveDevices = 0; }
    TDeviceAllocator<CCountedDevice> allocator_{"PKP.COUNTED"};
};

TEST_F(AllocatorTest, NewObjectsAreNamedByTheTypeId) {
    int32_t index = allocator_.Create();
    ASSERT_EQ(index, 0);
    auto device = allocator_.GetDevice(index);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetName(), "PKP.COUNTED");
    EXPECT_EQ(device->GetTypeId(), "PKP.COUNTED");
    EXPECT_EQ(allocator_.GetName(), "PKP.COUNTED");
}

// Trace: objects 0, 1 and 2 are created and 1 is deleted, leaving two live. The next Create takes
// the freed 1, the one after takes 3, and four objects are then live.
TEST_F(AllocatorTest, TheLowestFreeIndexIsReused) {
    EXPECT_EQ(allocator_.Create(), 0);
    EXPECT_EQ(allocator_.Create(), 1);
    EXPECT_EQ(allocator_.Create(), 2);
    EXPECT_TRUE(allocator_.Delete(1));
    EXPECT_EQ(allocator_.GetDevice(1), nullptr);
    EXPECT_EQ(gLiveDevices, 2);
    EXPECT_EQ(allocator_.Create(), 1);
    EXPECT_EQ(allocator_.Create(), 3);
    EXPECT_EQ(allocator_.GetObjectCount(), 4u);
}

// Only index 0 holds an object, so -1, a never-used 1 and 2, and a far index 1000 all fail and
// yield null.
TEST_F(AllocatorTest, IndicesOutsideTheSlotsDoNothing) {
    allocator_.Create();
    for (int32_t index : {-1, 1, 2, 1000}) {
        EXPECT_FALSE(allocator_.Delete(index)) << index;
        EXPECT_EQ(allocator_.GetDevice(index), nullptr) << index;
    }
    EXPECT_EQ(allocator_.GetObjectCount(), 1u);
    EXPECT_TRUE(allocator_.Delete(0));
    EXPECT_FALSE(allocator_.Delete(0)) << "a freed slot holds nothing";
}

// GetDevice hands out a shared_ptr, so Delete only drops the allocator's own reference. The index
// is free at once, but the object dies only when held is reset.
TEST_F(AllocatorTest, ADeletedObjectLivesWhileARequestHoldsIt) {
    int32_t index = allocator_.Create();
    std::shared_ptr<CDevice> held = allocator_.GetDevice(index);
    EXPECT_TRUE(allocator_.Delete(index));
    EXPECT_EQ(allocator_.GetDevice(index), nullptr) << "the index is free at once";
    EXPECT_EQ(gLiveDevices, 1);
    held.reset();
    EXPECT_EQ(gLiveDevices, 0);
}

// Create catches the constructor's exception and returns -1 without taking a slot.
TEST_F(AllocatorTest, AConstructorThatThrowsGivesMinusOne) {
    TDeviceAllocator<CFailingDevice> failing("PKP.FAILING");
    EXPECT_EQ(failing.Create(), -1);
    EXPECT_EQ(failing.GetObjectCount(), 0u);
}

// The inner scope destroys the allocator, and with it both objects it still holds.
TEST_F(AllocatorTest, RemainingObjectsGoWithTheAllocator) {
    {
        TDeviceAllocator<CCountedDevice> allocator("PKP.COUNTED");
        allocator.Create();
        allocator.Create();
        EXPECT_EQ(gLiveDevices, 2);
    }
    EXPECT_EQ(gLiveDevices, 0);
}

}  // namespace
