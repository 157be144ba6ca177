/*
 * Pins down the engine's random generator from fixed seeds, so a failure repeats exactly on the
 * next run. Golden sequences fix the raw 32-bit draws and the integers and floats derived from
 * them, while the other tests check the rules behind those numbers: bounds, spread, empty and
 * swapped ranges, and reseeding. Integer ranges leave out their upper end and float ranges include
 * it. Draws advance a generator's state, so tests that compare sequences give each one its own
 * generator or reseed first.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using engine::Random;

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

struct Golden {
    uint64_t seed;
    std::array<uint32_t, 6> raw;
    std::array<int32_t, 16> digits; // Range(0, 10)
    std::array<float, 6> speeds;    // Range(0.03f, 0.1f)
};

// Worked out with a separate PCG32 implementation, itself checked against the reference demo's output
// (seed 42, stream 54: 0xa15c02b7, 0x7b47f409, ...). Seed 1 is the engine's start-up seed; 12345 stands
// for a tournament's. A change here changes every seeded deal: never update these to make a test pass.
const Golden kGolden[] = {
    {1,
     {0x54352d7f, 0x6ac20236, 0x0768dd4c, 0x75560a43, 0x4065d452, 0x99b2e260},
     {3, 4, 0, 4, 2, 6, 4, 2, 1, 9, 1, 6, 6, 7, 0, 7},
     {0.053025547f, 0.0591916f, 0.032026067f, 0.06208409f, 0.047608767f, 0.072027005f}},
    {12345,
     {0x5421840f, 0xbca9019b, 0xc8519e77, 0x9105380b, 0x257c177c, 0xe139577e},
     {3, 7, 7, 5, 1, 8, 5, 5, 2, 7, 3, 8, 9, 2, 3, 1},
     {0.05300455f, 0.08158677f, 0.08477468f, 0.06965402f, 0.04024973f, 0.09158469f}},
};

TEST(RandomTest, GoldenSequences) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.seed);
        Random raw(g.seed);
        for (uint32_t expected : g.raw)
            EXPECT_EQ(raw.NextU32(), expected);
        Random digits(g.seed);
        for (int32_t expected : g.digits)
            EXPECT_EQ(digits.Range(0, 10), expected);
        Random speeds(g.seed);
        for (float expected : g.speeds)
            EXPECT_EQ(speeds.Range(0.03f, 0.1f), expected);
    }
}

// The span is 2^32 - 1, too wide for a signed int. For seed 1 the first raw draw is 1412771199;
// multiplied by the span, its high 32 bits are 1412771198, and adding the minimum gives
// -734712450.
TEST(RandomTest, FullIntRangeGolden) {
    Random random(1);
    const int32_t expected[] = {-734712450, -356384203, -2023170741, -178910654};
    for (int32_t value : expected)
        EXPECT_EQ(random.Range(kIntMin, kIntMax), value);
}

// Takes the generator by reference, so the caller's sequence moves on by count draws.
std::vector<uint32_t> Draws(Random& random, int count) {
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(random.NextU32());
    return draws;
}

TEST(RandomTest, InitStateRestartsTheSequence) {
    Random fresh(12345);
    const std::vector<uint32_t> expected = Draws(fresh, 8);

    Random random;
    // Moves the state on first, so that the reseeding below has something to discard.
    random.Range(0, 10);
    random.Range(0.f, 1.f);
    random.InitState(12345);
    EXPECT_EQ(Draws(random, 8), expected);
    random.InitState(12345);
    EXPECT_EQ(Draws(random, 8), expected);
}

TEST(RandomTest, InitStateTakesTheSeedsBitPattern) {
    Random random;
    random.InitState(-1);
    Random unsignedSeed(0xffffffffu);
    EXPECT_EQ(Draws(random, 4), Draws(unsignedSeed, 4));
}

TEST(RandomTest, IntRangeStaysWithinBounds) {
    struct Bounds {
        int32_t min, max;
    };
    const Bounds cases[] = {{0, 10},
                            {-5, 5},
                            {0, 1},
                            {kIntMin, kIntMax},
                            {kIntMin, 0},
                            {kIntMin, kIntMin + 1},
                            {kIntMax - 1, kIntMax},
                            {-1000, 1 << 30}};
    for (const Bounds& b : cases) {
        SCOPED_TRACE(testing::Message() << "[" << b.min << ", " << b.max << ")");
        Random random(7);
        // ASSERT ends the test at the first value out of bounds instead of reporting up to 20000
        // of them.
        for (int i = 0; i < 20000; ++i) {
            int32_t value = random.Range(b.min, b.max);
            ASSERT_GE(value, b.min);
            ASSERT_LT(value, b.max);
        }
    }
}

TEST(RandomTest, EmptyIntRangeGivesMinAndDrawsNothing) {
    Random random(3);
    Random untouched(3);
    EXPECT_EQ(random.Range(5, 5), 5);
    // The ends must be compared before they are subtracted: as unsigned 32-bit numbers, -3 - 5
    // wraps to a huge span, and kIntMin - kIntMax on the next line wraps to 1.
    EXPECT_EQ(random.Range(5, -3), 5);
    EXPECT_EQ(random.Range(kIntMax, kIntMin), kIntMax);
    // Equal only if none of the three calls used up a draw, which would shift everything a seeded
    // game deals afterwards.
    EXPECT_EQ(random.NextU32(), untouched.NextU32());
}

TEST(RandomTest, DigitsAreEvenlySpread) {
    Random random(1);
    std::array<int, 10> counts{};
    for (int i = 0; i < 100000; ++i)
        ++counts[static_cast<size_t>(random.Range(0, 10))];
    // Deterministic for this seed, so the bound cannot flake; about three standard deviations.
    for (size_t digit = 0; digit < counts.size(); ++digit)
        EXPECT_NEAR(counts[digit], 10000, 300) << "digit " << digit;
}

// A span of 3 * 2^30 maps four raw draws onto three results by multiplying; without the rejection step
// every result divisible by three would come out twice as often as the others.
TEST(RandomTest, LargeSpanIsUnbiased) {
    Random random(11);
    std::array<int, 3> byResidue{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        // Subtracted as unsigned, since the distance from kIntMin can reach 3 * 2^30 - 1, which
        // overflows int32_t.
        uint32_t offset =
            static_cast<uint32_t>(random.Range(kIntMin, 1 << 30)) - static_cast<uint32_t>(kIntMin);
        ++byResidue[offset % 3];
    }
    // Without rejection the counts would be near 30000, 15000 and 15000 rather than 20000 each.
    // The tolerance of 600 is about five standard deviations.
    for (int count : byResidue)
        EXPECT_NEAR(count, draws / 3, 600);
}

TEST(RandomTest, FloatRangeStaysWithinBounds) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Bounds {
        float min, max;
    };
    // For -kHuge to kHuge, max - min overflows to infinity in float, and equal ends must give that
    // very value.
    const Bounds cases[] = {{0.03f, 0.1f}, {-1.f, 1.f}, {-kHuge, kHuge}, {2.f, 2.f}, {1e-30f, 1e30f}};
    for (const Bounds& b : cases) {
        SCOPED_TRACE(testing::Message() << "[" << b.min << ", " << b.max << "]");
        Random random(5);
        for (int i = 0; i < 20000; ++i) {
            float value = random.Range(b.min, b.max);
            ASSERT_GE(value, b.min);
            ASSERT_LE(value, b.max);
        }
    }
}

// Unlike the integer overload, which returns min for swapped ends, the float one still spreads its
// values between them.
TEST(RandomTest, SwappedFloatRangeLiesBetweenTheEnds) {
    Random random(5);
    for (int i = 0; i < 20000; ++i) {
        float value = random.Range(1.f, -1.f);
        ASSERT_GE(value, -1.f);
        ASSERT_LE(value, 1.f);
    }
}

TEST(RandomTest, FloatMappingReachesBothEnds) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Bounds {
        float min, max;
    };
    const Bounds cases[] = {{0.03f, 0.1f}, {-1.f, 1.f}, {-kHuge, kHuge}, {0.7f, 1.f}, {1.f, -1.f}};
    for (const Bounds& b : cases) {
        SCOPED_TRACE(testing::Message() << "[" << b.min << ", " << b.max << "]");
        // Only the top 24 bits count.
        EXPECT_EQ(Random::MapToClosedRange(0x00000000u, b.min, b.max), b.min);
        EXPECT_EQ(Random::MapToClosedRange(0x000000ffu, b.min, b.max), b.min);
        // The ends must be met exactly, with no rounding short of max or past it.
        EXPECT_EQ(Random::MapToClosedRange(0xffffff00u, b.min, b.max), b.max);
        EXPECT_EQ(Random::MapToClosedRange(0xffffffffu, b.min, b.max), b.max);
    }
}

TEST(RandomTest, FloatMappingIsEvenlySpaced) {
    // One step of the top 24 bits is 1 / (2^24 - 1) of the range.
    EXPECT_EQ(Random::MapToClosedRange(0x00000100u, 0.f, 16777215.f), 1.f);
    // The range is as long as the number of steps, so the result is the top 24 bits themselves:
    // 0x800000 is 8388608.
    EXPECT_EQ(Random::MapToClosedRange(0x80000000u, 0.f, 16777215.f), 8388608.f);
    EXPECT_EQ(Random::MapToClosedRange(0xfffffe00u, 0.f, 16777215.f), 16777214.f);
}

} // namespace
