#pragma once
// Coins and scores are 32-bit: sums and conversions stop at the limits instead of wrapping, so a
// balance near the top never turns negative.
#include <cmath>
#include <cstdint>
#include <limits>

namespace Tessarin {

constexpr int32_t AddSaturated(int32_t value, int64_t amount) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Clamping the amount first keeps the sum itself within int64.
    const int64_t step = amount < lo - hi ? lo - hi : (amount > hi - lo ? hi - lo : amount);
    const int64_t sum = value + step;
    return static_cast<int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

// A whole number held in a float or double, as int32, held at the limits; NaN gives 0.
inline int32_t ToInt32Saturated(double whole) {
    if (std::isnan(whole))
        return 0;
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

} // namespace Tessarin
