/*
 * Converts numbers to JSON through their shortest decimal text; NaN and infinities become strings,
 * as JSON has no numbers for them.
 */
#include "engine/JsonNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {
template <class T> nlohmann::json ShortestJson(T value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    // Below 9e15 a double holds each whole number exactly, so the cast loses nothing: 3.0 becomes
    // 3.
    if (shortest == std::floor(shortest) && std::abs(shortest) < 9e15)
        return static_cast<int64_t>(shortest);
    return shortest;
}
} // namespace

nlohmann::json FloatJson(float value) {
    return ShortestJson(value);
}
nlohmann::json DoubleJson(double value) {
    return ShortestJson(value);
}

} // namespace engine
