#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// The comparison operators of `expect` and `until`: ==, !=, <, <=, >, >=, ~=, contains, !contains,
// matches.
bool IsComparison(const std::string& op);
bool Compare(const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected);

} // namespace app
