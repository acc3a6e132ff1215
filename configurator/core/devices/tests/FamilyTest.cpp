// The look-ups over a transmitter's family that the context menu uses, the list of device types
// offered for a new object, and the family requests of a device object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "base/CodeTables.h"

namespace {

using devicetest::HelperFixture;

class FamilyTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        Start();
        // Transmitter 100 with partitions 2 and 0, panels at 5 (master of 2) and 9 (of 0), a
        // module at 7 that owns partition numbers 3 and 4; transmitter 200 with a partition 3
        // and a master panel at 5 of its partition 2.
        transmitter_ = Add("SPI.TEST.01", 100, -1);
        partition2_ = Add("PAR.TEST.01", -1, 100, 2);
        panel5_ = Add("PKP.TEST.01", -1, 100, 5, 2);
        module_ = Add("EXT.TEST.01", -1, 100, 7);
        partition0_ = Add("PAR.TEST.01", -1, 100, 0);
        panel9_ = Add("PKP.TEST.01", -1, 100, 9, 0);
        other_ = Add("SPI.TEST.01", 200, -1);
        otherPartition_ = Add("PAR.TEST.01", -1, 200, 3);
        otherPanel_ = Add("PKP.TEST.01", -1, 200, 5, 2);
        // Only the two panels at address 5 get the master flag. panel9_ is left without it, which
        // MasterPanelOfAPartition relies on before it sets the flag itself.
        ASSERT_TRUE(panel5_->ModifyDeviceFlags(CDeviceObject::kMasterFlag, 0));
        ASSERT_TRUE(otherPanel_->ModifyDeviceFlags(CDeviceObject::kMasterFlag, 0));
        // The module's address list is what makes it the owner of numbers 3 and 4 in
        // FindAddressOwner.
        ASSERT_TRUE(module_->SetAddressList({3, 4}));
    }

    CDeviceObject* transmitter_ = nullptr;
    CDeviceObject* partition2_ = nullptr;
    CDeviceObject* panel5_ = nullptr;
    CDeviceObject* module_ = nullptr;
    CDeviceObject* partition0_ = nullptr;
    CDeviceObject* panel9_ = nullptr;
    CDeviceObject* other_ = nullptr;
    CDeviceObject* otherPartition_ = nullptr;
    CDeviceObject* otherPanel_ = nullptr;
};

TEST_F(FamilyTest, NumbersAndAddressesOfOneTransmitterInListOrder) {
    std::vector<int32_t> numbers;
    // Partition 2 was added before partition 0, so list order gives {2, 0} and not sorted order.
    ASSERT_TRUE(helper_->CollectPartitionNumbers(transmitter_, numbers));
    EXPECT_EQ(numbers, (std::vector<int32_t>{2, 0}));
    std::vector<int32_t> addresses;
    ASSERT_TRUE(helper_->CollectPanelAndModuleAddresses(transmitter_, addresses));
    // Panel 5, module 7 and panel 9 appear in the order they were added. The partitions' numbers
    // are not among the addresses, and neither are the objects of transmitter 200.
    EXPECT_EQ(addresses, (std::vector<int32_t>{5, 7, 9}));

    // Only a transmitter has a family.
    numbers.clear();
    addresses.clear();
    EXPECT_FALSE(helper_->CollectPartitionNumbers(partition2_, numbers));
    EXPECT_FALSE(helper_->CollectPanelAndModuleAddresses(panel5_, addresses));
    // A null object is refused like a non-transmitter, and the refused calls leave both vectors
    // empty.
    EXPECT_FALSE(helper_->CollectPartitionNumbers(nullptr, numbers));
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(addresses.empty());
}

TEST_F(FamilyTest, AddressOwnerIsAPartitionOrAModuleOfThatTransmitter) {
    EXPECT_EQ(helper_->FindAddressOwner(100, 2), partition2_);
    EXPECT_EQ(helper_->FindAddressOwner(100, 0), partition0_);
    // Number 4 belongs to no partition; it is found through the module's address list.
    EXPECT_EQ(helper_->FindAddressOwner(100, 4), module_);
    EXPECT_EQ(helper_->FindAddressOwner(200, 3), otherPartition_);
    // A panel's address is no partition number; nor is a number of another transmitter.
    EXPECT_EQ(helper_->FindAddressOwner(100, 5), nullptr);
    EXPECT_EQ(helper_->FindAddressOwner(200, 2), nullptr);
    // The first owner in list order wins.
    CDeviceObject* second = Add("PAR.TEST.01", -1, 100, 3);
    ASSERT_NE(second, nullptr);
    // Number 3 of transmitter 100 now has two owners: the module through its address list, and the
    // new partition added after it. The module is returned.
    EXPECT_EQ(helper_->FindAddressOwner(100, 3), module_);
}

TEST_F(FamilyTest, MasterPanelOfAPartition) {
    EXPECT_EQ(helper_->FindMasterPanel(100, 2), panel5_);
    // Transmitter 200 has no partition object numbered 2, yet its panel is found by the partition
    // number it was given.
    EXPECT_EQ(helper_->FindMasterPanel(200, 2), otherPanel_);
    // Partition 0's only panel has no master flag yet, so there is no master panel.
    EXPECT_EQ(helper_->FindMasterPanel(100, 0), nullptr);
    ASSERT_TRUE(panel9_->ModifyDeviceFlags(CDeviceObject::kMasterFlag, 0));
    EXPECT_EQ(helper_->FindMasterPanel(100, 0), panel9_);
}

TEST_F(FamilyTest, PanelsWithOutputsAreThoseOfTheTransmitter) {
    std::vector<CDeviceObject*> panels;
    ASSERT_TRUE(helper_->CollectPanelsWithOutputs(transmitter_, panels));
    // Only transmitter 100's panels come back, in list order. The module and the panel of
    // transmitter 200 are left out.
    EXPECT_EQ(panels, (std::vector<CDeviceObject*>{panel5_, panel9_}));
    panels.clear();
    EXPECT_FALSE(helper_->CollectPanelsWithOutputs(partition0_, panels));
    EXPECT_TRUE(panels.empty());
}

TEST_F(FamilyTest, ChildTypeIdFollowsTheKind) {
    const struct {
        const char* typeId;
        const char* child;
    } cases[] = {
        {"SPI.TEST.01", "PAR.TEST.01"},
        {"SPI", "PAR"},
        {"PAR.X.2", "PKP.X.2"},
        {"PKP.TEST.01", ""},
        {"EXT.TEST.01", ""},
        {"BUS.CONTROL", ""},
        {"OTHER.01", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDeviceHelper::GetChildTypeId(c.typeId), c.child) << c.typeId;
    }
}

TEST_F(FamilyTest, DeviceTypesOfAKindAndOfTheAllowedNames) {
    std::vector<std::string> ids;
    std::vector<std::string> names;
    helper_->ListDeviceTypes(ids, names, kDeviceKindExt, nullptr);
    // Ids and names come back in matching positions.
    EXPECT_EQ(ids, (std::vector<std::string>{"EXT.TEST.01", "EXT.TEST.1000"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Тестовый модуль", "Тестовый модуль 1000"}));

    std::vector<std::string> allowed;
    ASSERT_TRUE(transmitter_->GetFamilyNames(allowed));
    EXPECT_EQ(allowed, (std::vector<std::string>{"PAR.TEST.01", "EXT.TEST.01", "EXT.TEST.1000",
                                                 "BUS.TEST.01"}));
    allowed = {"EXT.TEST.1000", "EXT.TEST"};
    ids.clear();
    names.clear();
    // The filter matches whole type ids: "EXT.TEST" lets neither EXT type through, while
    // "EXT.TEST.1000" matches its own id.
    helper_->ListDeviceTypes(ids, names, kDeviceKindExt, &allowed);
    EXPECT_EQ(ids, (std::vector<std::string>{"EXT.TEST.1000"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Тестовый модуль 1000"}));

    allowed.clear();
    ids.clear();
    names.clear();
    // An empty allowed list that is not null lets no type through, whereas a null pointer applies
    // no filter at all.
    helper_->ListDeviceTypes(ids, names, kDeviceKindPkp, &allowed);
    EXPECT_TRUE(ids.empty());
    helper_->ListDeviceTypes(ids, names, kDeviceKindSpi, nullptr);
    EXPECT_EQ(ids, (std::vector<std::string>{"SPI.TEST.01"}));
}

TEST_F(FamilyTest, FamilyRequestsOfAnObject) {
    std::vector<std::string> names;
    ASSERT_TRUE(partition0_->GetFamilyNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"PKP.TEST.01"}));
    names.clear();
    ASSERT_TRUE(panel9_->GetFamilyNames(names));
    EXPECT_TRUE(names.empty());

    // The test module has no LogicalAddress: 0.
    EXPECT_EQ(module_->GetLogicalAddress(), 0);

    // Query 0 makes a panel choose its first free loop numbers.
    std::string before;
    ASSERT_TRUE(panel9_->GetParameterValue(258, before));
    EXPECT_EQ(before, "");
    // Parameter 258 goes from empty to set only through this query.
    ASSERT_TRUE(panel9_->PostCreateQuery());
    std::string after;
    ASSERT_TRUE(panel9_->GetParameterValue(258, after));
    EXPECT_FALSE(after.empty());
}

}  // namespace
