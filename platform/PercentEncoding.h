#pragma once
// Percent-encoding of one URL component: letters, digits, "-", ".", "_" and "~" go through and every
// other byte becomes %XX (upper-case hex), so no "/", "?", "#" or "%" of outside text can reshape an
// address. The game's report path, the deep links and the local platform all read and write it here.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

bool IsUnreservedUrlByte(char c);

std::string PercentEncode(std::string_view text);

// Every '%' followed by two hex digits, decoded; none for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

} // namespace platform
