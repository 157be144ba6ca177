#pragma once
#include <string_view>

namespace desktop {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view text);

} // namespace desktop
