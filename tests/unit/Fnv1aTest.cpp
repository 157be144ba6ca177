#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "engine/Fnv1a.h"

namespace {

// The published FNV-1a 64-bit test vectors: a wrong offset basis or prime shows in every one.
TEST(Fnv1a, MatchesThePublishedVectors) {
    struct Case {
        std::string_view text;
        uint64_t hash;
    };
    for (const Case& c : {Case{"", 0xcbf29ce484222325ull}, Case{"a", 0xaf63dc4c8601ec8cull},
                          Case{"foobar", 0x85944171f73967e8ull}}) {
        engine::Fnv1a hash;
        hash.Add(c.text.data(), c.text.size());
        EXPECT_EQ(hash.Value(), c.hash) << '"' << c.text << '"';
    }
}

TEST(Fnv1a, PiecesHashAsTheirWhole) {
    engine::Fnv1a pieces;
    pieces.Add("foo", 3);
    pieces.Add("", 0);
    pieces.Add("bar", 3);
    engine::Fnv1a whole;
    whole.Add("foobar", 6);
    EXPECT_EQ(pieces.Value(), whole.Value());
}

} // namespace
