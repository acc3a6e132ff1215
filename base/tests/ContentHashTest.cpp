// The hash of a file's bytes is the same however a save cuts them into pieces, and another byte
// anywhere, or one more, gives another hash.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/ContentHash.h"

namespace {

TEST(ContentHashTest, TheSameBytesInAnyPiecesGiveOneHashAndOtherBytesAnother) {
    std::string bytes;
    for (int n = 0; n < 1000; ++n) {
        bytes += static_cast<char>(n * 7 + n / 13);
    }
    const uint64_t whole = HashContent(bytes);
    for (size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
        SCOPED_TRACE(piece);
        CContentHash hash;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            hash.Add(std::string_view(bytes).substr(at, piece));
        }
        EXPECT_EQ(hash.Value(), whole);
    }
    std::set<uint64_t> others{whole};
    for (size_t at : {0u, 1u, 7u, 8u, 500u, 999u}) {
        std::string other = bytes;
        other[at] = static_cast<char>(other[at] ^ 1);
        EXPECT_TRUE(others.insert(HashContent(other)).second) << at;
    }
    EXPECT_TRUE(others.insert(HashContent(bytes + '\0')).second);
    EXPECT_TRUE(others.insert(HashContent(bytes.substr(1))).second);
    EXPECT_TRUE(others.insert(HashContent("")).second);
}

}  // namespace
