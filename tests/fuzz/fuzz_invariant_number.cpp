#include "gameplay/InvariantNumber.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// What the game writes back out (shortest round-trip form) it must read as the same value, bit for bit.
template <typename T, typename Bits>
void CheckRoundTrip(T value, std::optional<T> (*parse)(std::string_view)) {
    if (!std::isfinite(value))
        return;
    char buffer[64];
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc{})
        std::abort();
    std::optional<T> again = parse(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)));
    if (!again || std::bit_cast<Bits>(*again) != std::bit_cast<Bits>(value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<float> asFloat = Tessarin::ParseInvariantFloat(text);
    std::optional<double> asDouble = Tessarin::ParseInvariantDouble(text);
    std::optional<int32_t> asInt = Tessarin::ParseInvariantInt32(text);

    // One grammar for both real types.
    if (asFloat.has_value() != asDouble.has_value())
        std::abort();
    if (asFloat)
        CheckRoundTrip<float, uint32_t>(*asFloat, &Tessarin::ParseInvariantFloat);
    if (asDouble)
        CheckRoundTrip<double, uint64_t>(*asDouble, &Tessarin::ParseInvariantDouble);

    if (asInt) {
        // Every int32 text is a real text too, and an int32 is exact in a double.
        if (!asDouble || *asDouble != static_cast<double>(*asInt))
            std::abort();
        char buffer[16];
        std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, *asInt);
        if (Tessarin::ParseInvariantInt32(
                std::string_view(buffer, static_cast<size_t>(written.ptr - buffer))) != asInt)
            std::abort();
    }
    return 0;
}
