#include "engine/Random.h"

namespace engine {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;

} // namespace

Random::Random(uint64_t seed) {
    Step();
    state_ += seed;
    Step();
}

void Random::InitState(int32_t seed) {
    *this = Random(static_cast<uint32_t>(seed));
}

void Random::Step() {
    state_ = state_ * kMultiplier + kIncrement;
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    Step();
    auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    auto rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // All in unsigned arithmetic: the span of [INT32_MIN, INT32_MAX) does not fit an int32.
    uint32_t span = static_cast<uint32_t>(maxExclusive) - static_cast<uint32_t>(minInclusive);
    uint64_t product = static_cast<uint64_t>(NextU32()) * span;
    auto low = static_cast<uint32_t>(product);
    if (low < span) {
        // 2^32 mod span: the draws whose low half falls below it would make some results likelier.
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(static_cast<uint32_t>(minInclusive) + static_cast<uint32_t>(product >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return MapToClosedRange(NextU32(), minInclusive, maxInclusive);
}

float Random::MapToClosedRange(uint32_t draw, float minInclusive, float maxInclusive) {
    constexpr uint32_t kSteps = (1u << 24) - 1;
    uint32_t k = draw >> 8;
    // (min * (steps - k) + max * k) / steps: exact at both ends, and no max - min that could overflow.
    // Each product of a float and a 24-bit integer is exact in a double, so a compiler that fuses the
    // multiply and the add cannot change the result: every build and device rounds the same.
    double weighted = static_cast<double>(minInclusive) * static_cast<double>(kSteps - k) +
                      static_cast<double>(maxInclusive) * static_cast<double>(k);
    return static_cast<float>(weighted / kSteps);
}

} // namespace engine
