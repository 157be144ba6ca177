#include "config/SettingRanges.h"

#include <array>
#include <utility>

namespace config {

std::optional<SettingRange> RangeOf(std::string_view key) {
    // A fixed step of 0 or less never uses up the frame's time, and one near zero runs millions of
    // steps a frame: either way the game stops answering.
    static constexpr std::array<std::pair<std::string_view, SettingRange>, 1> kRanges{{
        {"engine.fixedStep", {0.001, 1, "between 0.001 and 1 second"}},
    }};
    for (const auto& [name, range] : kRanges)
        if (name == key)
            return range;
    return std::nullopt;
}

} // namespace config
