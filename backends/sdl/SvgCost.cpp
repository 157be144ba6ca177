#include "backends/sdl/SvgCost.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "backends/sdl/SvgStretch.h"

namespace sdl {

namespace {
bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::size_t Elements(std::string_view svg) {
    std::size_t count = 0;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1))
        if (at + 1 < svg.size() && IsLetter(svg[at + 1]))
            ++count;
    return count;
}

// The period of the dash pattern written from `at` (an attribute's or a style's value): the sum of its
// lengths, doubled for an odd count as SVG repeats the list. Units are ignored; 0 for "none" or no
// numbers.
double DashPeriod(std::string_view value) {
    double sum = 0;
    int count = 0;
    std::size_t at = 0;
    while (at < value.size()) {
        const char c = value[at];
        if (c == '"' || c == '\'' || c == ';' || c == '}' || c == '>')
            break;
        double number = 0;
        auto [next, ec] = std::from_chars(value.data() + at, value.data() + value.size(), number);
        if (ec == std::errc() && next != value.data() + at) {
            if (number > 0)
                sum += number;
            ++count;
            at = static_cast<std::size_t>(next - value.data());
        } else {
            ++at;
        }
    }
    return count % 2 == 1 ? 2 * sum : sum;
}
} // namespace

std::string SvgCostProblem(std::string_view svg) {
    if (Elements(svg) > SvgLimits::MaxElements)
        return "has more than " + std::to_string(SvgLimits::MaxElements) + " elements";
    constexpr std::string_view kDash = "stroke-dasharray";
    std::size_t at = svg.find(kDash);
    if (at == std::string_view::npos)
        return {};
    auto box = ViewBoxSize(svg);
    const double side = box ? std::max(box->first, box->second) : 0;
    for (; at != std::string_view::npos; at = svg.find(kDash, at + kDash.size())) {
        // Past the name, the '=' or ':' and an opening quote, to the value.
        std::size_t value = at + kDash.size();
        while (value < svg.size() && (svg[value] == '=' || svg[value] == ':' || svg[value] == ' ' ||
                                      svg[value] == '"' || svg[value] == '\''))
            ++value;
        const double period = DashPeriod(svg.substr(value));
        if (period > 0 && !(period * SvgLimits::MaxDashesAcross >= side))
            return "has a dash pattern finer than a thousandth of the picture";
    }
    return {};
}

} // namespace sdl
