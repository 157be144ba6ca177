#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace Tessarin {

// Numbers in stored text are read with one fixed set of rules, whatever the device's language, so that
// "1.5" is one and a half everywhere. The rules are those of the common invariant-culture parser:
//
//   real:    [space] [+|-] mantissa [(e|E) [+|-] digits] [space]
//   mantissa: digits with commas, optionally followed by '.' and digits; at least one digit in all.
//
// The comma is a thousands separator and carries no value: it is accepted anywhere after the first
// integral digit and before the point ("1,5" is 15, "1,,000," is 1000), never before the first digit
// (",5" fails) nor after the point ("1.5,2" fails). A bare point needs a digit beside it (".5" and "5."
// are fine, "." fails). No "Infinity" or "NaN" words. A value beyond the type's range gives infinity with
// the sign, one too small for it gives zero with the sign; otherwise it is the correctly rounded value.
//
//   int32:   [space] [+|-] digits [space], within the int32 range.
//
// Space is ASCII space, tab, CR, LF, VT and FF. Any other text gives no value.
std::optional<float> ParseInvariantFloat(std::string_view text);
std::optional<double> ParseInvariantDouble(std::string_view text);
std::optional<int32_t> ParseInvariantInt32(std::string_view text);

} // namespace Tessarin
