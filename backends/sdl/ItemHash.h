#pragma once
// A fingerprint of a drawing step's parts (a texture, rectangles, a colour, a turn), eight bytes at a
// time. The scene renderer takes one for every item of every frame, stepped or drawn, so it must cost a
// few instructions a part where FNV-1a's byte at a time costs dozens. Each step of the mixing is
// invertible, so two lists of parts that differ in one word never share a fingerprint; like FNV-1a it
// tells frames apart, and is not meant against a deliberate collision.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace sdl {

class ItemHash {
public:
    template <class T> void Add(const T& part) {
        static_assert(std::is_trivially_copyable_v<T>);
        AddBytes(&part, sizeof part);
    }
    void Add(std::string_view text) { AddBytes(text.data(), text.size()); }
    void AddBytes(const void* bytes, std::size_t size) {
        const auto* byte = static_cast<const unsigned char*>(bytes);
        for (; size >= sizeof(uint64_t); byte += sizeof(uint64_t), size -= sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, byte, sizeof word);
            Mix(word);
        }
        if (size == 0)
            return;
        // The last bytes with their count in the top byte, so "a" and "a\0" differ.
        uint64_t tail = uint64_t{size} << 56;
        for (std::size_t i = 0; i < size; ++i)
            tail |= uint64_t{byte[i]} << (8 * i);
        Mix(tail);
    }
    uint64_t Value() const { return value_; }

private:
    void Mix(uint64_t word) {
        value_ = (value_ ^ word) * kMultiplier;
        value_ ^= value_ >> 29;
    }
    static constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull; // odd: multiplying is invertible
    uint64_t value_ = 0xcbf29ce484222325ull;
};

} // namespace sdl
