#pragma once
// Outside text placed in a URL stays one piece of it: letters, digits, "-", ".", "_" and "~" go through
// and every other byte of its UTF-8 becomes %XX (upper-case hex), so no "/", "?", "#" or "%" of the
// text can reshape the address.
#include <string>
#include <string_view>

namespace MES {

std::string PercentEncodePathSegment(std::string_view text);

// "." and ".." are no name in a path: the address would climb out of its resource.
inline bool IsDotSegment(std::string_view text) {
    return text == "." || text == "..";
}

} // namespace MES
