#pragma once
#include <cstdint>

namespace engine {

// The game's random generator: PCG32 (XSH-RR output, 64-bit state), with uniform mappings of its own so
// that one seed gives the same draws on every compiler, standard library and device.
//
// Step:   state = state * 6364136223846793005 + 1442695040888963407 (mod 2^64)
//         (PCG's default multiplier and its default odd increment, i.e. one fixed stream).
// Output: from the state before the step, xorshifted = ((state >> 18) ^ state) >> 27 (low 32 bits),
//         rotated right by state >> 59.
// Seeding as PCG's reference srandom: state = 0, step, state += seed, step.
class Random {
public:
    explicit Random(uint64_t seed = 1);

    // Reseeds with the seed's 32-bit pattern: after InitState(s) the draws are those of Random(uint32_t(s)).
    void InitState(int32_t seed);

    uint32_t NextU32();

    // Uniform over [minInclusive, maxExclusive), without modulo bias (Lemire's multiply and reject);
    // minInclusive when maxExclusive <= minInclusive.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);

    // Uniform over the closed range; both ends can come out. With the ends swapped the value still lies
    // between them.
    float Range(float minInclusive, float maxInclusive);

    // The float mapping of one draw: its top 24 bits as k / (2^24 - 1), so draw 0 gives minInclusive and a
    // draw with its top 24 bits set gives maxInclusive, exactly.
    static float MapToClosedRange(uint32_t draw, float minInclusive, float maxInclusive);

private:
    void Step();

    uint64_t state_ = 0;
};

} // namespace engine
