#pragma once
#include <string_view>

namespace MES {

// "." and ".." are no name in a path: the address would climb out of its resource.
inline bool IsDotSegment(std::string_view text) {
    return text == "." || text == "..";
}

} // namespace MES
