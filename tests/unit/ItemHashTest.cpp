// The scene renderer's fingerprint of a drawing step: every byte counts, the last ones too.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "backends/sdl/ItemHash.h"

namespace {

uint64_t HashOf(std::string_view bytes) {
    sdl::ItemHash hash;
    hash.Add(bytes);
    return hash.Value();
}

TEST(ItemHash, AByteChangedAnywhereChangesTheFingerprint) {
    // Twenty bytes: two whole words and a tail of four.
    std::array<unsigned char, 20> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    std::set<uint64_t> seen;
    sdl::ItemHash original;
    original.Add(bytes);
    seen.insert(original.Value());
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto changed = bytes;
        changed[i] ^= 0x80;
        sdl::ItemHash hash;
        hash.Add(changed);
        EXPECT_TRUE(seen.insert(hash.Value()).second) << "byte " << i;
    }
}

TEST(ItemHash, TextsThatDifferOnlyInTrailingZerosDiffer) {
    using namespace std::string_view_literals;
    const std::string_view texts[] = {""sv, "a"sv, "a\0"sv, "abcdefgh"sv, "abcdefgh\0"sv, "abcdefgh\0\0"sv};
    std::set<uint64_t> seen;
    for (std::string_view text : texts)
        EXPECT_TRUE(seen.insert(HashOf(text)).second) << text.size() << " bytes";
}

} // namespace
