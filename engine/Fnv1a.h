#pragma once
// FNV-1a (64 bits): a quick fingerprint of bytes, for telling whether something changed between two
// frames, or which bytes a file on the player's own disk was made from (the raster cache's key). Not for
// anything sent anywhere, nor against a deliberate collision.
#include <cstddef>
#include <cstdint>

namespace engine {

class Fnv1a {
public:
    void Add(const void* bytes, std::size_t size) {
        const auto* byte = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i)
            value_ = (value_ ^ byte[i]) * kPrime;
    }
    uint64_t Value() const { return value_; }

private:
    static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t value_ = kOffsetBasis;
};

} // namespace engine
