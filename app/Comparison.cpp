/*
 * Evaluates the operators with which a scenario compares a JSON value of the game with an expected
 * one. IsComparison tells a script reader whether an operator exists, and Compare applies it; both
 * lists must name the same operators. Types that do not fit an operator give a plain false, not an
 * error.
 */
#include "app/Comparison.h"

#include <cmath>
#include <regex>

namespace app {

using nlohmann::json;

namespace {
// In a string this looks for a substring. In an array, or among an object's values (not its keys),
// an element counts when it is equal or is a string holding the expected one: ["oak plank"]
// contains "oak".
bool Contains(const json& actual, const json& expected) {
    if (actual.is_string())
        return expected.is_string() &&
               actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
    if (!actual.is_array() && !actual.is_object())
        return false;
    for (const auto& element : actual) {
        if (element == expected)
            return true;
        if (element.is_string() && expected.is_string() &&
            element.get<std::string>().find(expected.get<std::string>()) != std::string::npos)
            return true;
    }
    return false;
}

// Mixed types have no order: with 3 and "3" both < and >= are false, so one is not the negation of
// the other.
template <class F> bool Ordered(const json& a, const json& b, F less) {
    if (a.is_number() && b.is_number())
        return less(a.get<double>(), b.get<double>());
    if (a.is_string() && b.is_string())
        return less(a.get<std::string>(), b.get<std::string>());
    return false;
}
} // namespace

bool IsComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "~=" ||
           op == "contains" || op == "!contains" || op == "matches";
}

bool Compare(const json& actual, const std::string& op, const json& expected) {
    if (op == "==")
        return actual == expected;
    if (op == "!=")
        return actual != expected;
    if (op == "<")
        return Ordered(actual, expected, [](const auto& a, const auto& b) { return a < b; });
    if (op == "<=")
        return Ordered(actual, expected, [](const auto& a, const auto& b) { return a <= b; });
    if (op == ">")
        return Ordered(actual, expected, [](const auto& a, const auto& b) { return a > b; });
    if (op == ">=")
        return Ordered(actual, expected, [](const auto& a, const auto& b) { return a >= b; });
    // The tolerance is absolute: 2.00005 passes for 2, and 2.001 does not.
    if (op == "~=")
        return actual.is_number() && expected.is_number() &&
               std::abs(actual.get<double>() - expected.get<double>()) <= 1e-4;
    if (op == "contains")
        return Contains(actual, expected);
    // A plain negation, so it is also true for a number or null, which can contain nothing.
    if (op == "!contains")
        return !Contains(actual, expected);
    // The pattern may match anywhere in the text; anchors are needed for a full match. A malformed
    // pattern throws std::regex_error here.
    if (op == "matches")
        return actual.is_string() && expected.is_string() &&
               std::regex_search(actual.get<std::string>(), std::regex(expected.get<std::string>()));
    return false;
}

} // namespace app
