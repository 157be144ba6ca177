#pragma once
// The settings whose numbers only make sense within a range. A value outside it is refused wherever it
// is set (the defaults, the user's file, --setting, a scenario), with the key and the range named.
#include <optional>
#include <string_view>

namespace config {

struct SettingRange {
    double low, high;       // both allowed
    std::string_view words; // the range as the error message says it
};

std::optional<SettingRange> RangeOf(std::string_view key);

} // namespace config
