#include "devices/StoreFileBounds.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kGiB = size_t{1} << 30;

// Before a store is read, its size alone bounds it: too large only for the machine's memory, at
// the least its text takes; without room under the process's limits (by the address space a
// load takes) or under the control groups' (by the memory its text takes). The room the rest of
// the program needs is left aside in each.
TEST(StoreFileBoundsTest, TheBoundsBySizeFollowTheMemory) {
    const size_t perKiB = kMemoryPerKiB;
    const struct {
        const char* what;
        MemoryRoom room;
        WholeFileBounds bounds;
    } cases[] = {
        {"no limit",
         {24 * kGiB, SIZE_MAX, SIZE_MAX},
         {(24 * kGiB - 64 * kMiB) / perKiB * 1024, SIZE_MAX}},
        {"a limit of the address space",
         {24 * kGiB, SIZE_MAX, 1 * kGiB},
         {(24 * kGiB - 64 * kMiB) / perKiB * 1024, (kGiB - 192 * kMiB) / 16}},
        {"a control group",
         {24 * kGiB, 512 * kMiB, SIZE_MAX},
         {(24 * kGiB - 64 * kMiB) / perKiB * 1024, (512 * kMiB - 64 * kMiB) / perKiB * 1024}},
        {"a limit that leaves less than the room",
         {24 * kGiB, SIZE_MAX, 100 * kMiB},
         {(24 * kGiB - 64 * kMiB) / perKiB * 1024, 0}},
        {"a group that leaves less than the memory to leave",
         {24 * kGiB, 60 * kMiB, SIZE_MAX},
         {(24 * kGiB - 64 * kMiB) / perKiB * 1024, 0}},
        {"a machine whose memory is not told",
         {SIZE_MAX, SIZE_MAX, SIZE_MAX},
         {SIZE_MAX, SIZE_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WholeFileBounds bounds = StoreFileBounds(c.room, 192 * kMiB, 64 * kMiB);
        EXPECT_EQ(bounds.tooLarge, c.bounds.tooLarge);
        EXPECT_EQ(bounds.noRoom, c.bounds.noRoom);
    }
    // A store the program grows by itself past the fixed bound of other files still opens on a
    // machine of 2 GiB.
    EXPECT_GT(StoreFileBounds({2 * kGiB, SIZE_MAX, SIZE_MAX}, 192 * kMiB, 64 * kMiB).tooLarge,
              kWholeFileSizeLimit);
}

// What the load of a store takes is told by what its text holds: its bytes and those of its
// texts, its nodes (not the ends of elements), texts and attributes, and its listitems by type.
TEST(StoreFileBoundsTest, TheTextIsCountedForWhatItBecomes) {
    const std::string text =
        "<?xml version=\"1.0\" ?>\n<list name=\"Devices\">\n"
        "    <listitem ID=\"1\" Type=\"SPI.A\">\n        <var name=\"Name\">Объект</var>\n"
        "        <var name=\"PhoneNumber\" />\n    </listitem>\n"
        "    <listitem ID=\"2\" Type='PKP.B'/>\n"
        "    <listitem Type = \"PKP.B\" ID=\"3\"><!-- a comment --></listitem>\n"
        "    <listitem ID=\"4\" Type=\"PKP&#46;B\" />\n"
        "    <listitem ID=\"5\" />\n"
        "    <listitemX Type=\"SPI.A\" />text after\n"
        "</list>\n";
    const StoreTextCounts counts = CountStoreText(text);
    EXPECT_EQ(counts.bytes, text.size());
    EXPECT_EQ(counts.textBytes, std::string("Объект").size() + std::string("text after\n").size());
    EXPECT_EQ(counts.nodes, 11u);
    EXPECT_EQ(counts.texts, 2u);
    EXPECT_EQ(counts.attributes, 14u);
    // A Type written with an entity, or none, is of no type the text tells.
    const std::map<std::string, size_t, std::less<>> byType = {{"", 2}, {"PKP.B", 2}, {"SPI.A", 1}};
    EXPECT_EQ(counts.itemsByType, byType);
    EXPECT_EQ(counts.Items(), 5u);
}

// The estimate adds up the parts, each plug-in object as its type tells, and never wraps.
TEST(StoreFileBoundsTest, TheLoadTakesWhatItsPartsTake) {
    StoreTextCounts counts;
    counts.bytes = 10 * 1024 - 1;
    counts.textBytes = 2 * 1024;
    counts.nodes = 100;
    counts.texts = 40;
    counts.attributes = 150;
    counts.itemsByType = {{"SPI.A", 3}, {"PKP.B", 7}};
    const size_t text = 10 * kMemoryPerKiB + 3 * kMemoryPerTextKiB + 100 * kMemoryPerNode +
                        40 * kMemoryPerText + 150 * kMemoryPerAttribute + 10 * kMemoryPerItem;
    EXPECT_EQ(StoreLoadMemory(counts), text);
    EXPECT_EQ(
        StoreLoadMemory(
            counts, [](std::string_view type) -> size_t { return type == "SPI.A" ? 5000 : 1000; }),
        text + 3 * 5000 + 7 * 1000);
    counts.nodes = SIZE_MAX / 2;
    EXPECT_EQ(StoreLoadMemory(counts), SIZE_MAX);
}

// A load that does not fit in the machine's memory is too large for it; one that fits there but
// not in what the control groups leave now finds no memory; the memory to leave counts in both.
TEST(StoreFileBoundsTest, ALoadIsRefusedForWhatItDoesNotFitIn) {
    const struct {
        const char* what;
        size_t memory;
        MemoryRoom room;
        int refusal;
    } cases[] = {
        {"no group", 10 * kGiB, {24 * kGiB, SIZE_MAX, SIZE_MAX}, 0},
        {"beyond the machine", 24 * kGiB, {24 * kGiB, SIZE_MAX, SIZE_MAX}, EFBIG},
        {"beyond the machine, in a group", 30 * kGiB, {24 * kGiB, kGiB, SIZE_MAX}, EFBIG},
        {"within the group", 512 * kMiB - 64 * kMiB, {24 * kGiB, 512 * kMiB, SIZE_MAX}, 0},
        {"beyond the group", 512 * kMiB - 63 * kMiB, {24 * kGiB, 512 * kMiB, SIZE_MAX}, ENOMEM},
        {"a group that leaves nothing", 1, {24 * kGiB, 0, SIZE_MAX}, ENOMEM},
        {"the address space is not what this bounds", 10 * kGiB, {24 * kGiB, SIZE_MAX, kMiB}, 0},
        {"nothing told", SIZE_MAX - 1, {SIZE_MAX, SIZE_MAX, SIZE_MAX}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StoreMemoryRefusal(c.memory, c.room, 64 * kMiB), c.refusal);
    }
}

}  // namespace
