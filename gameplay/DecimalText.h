#pragma once
// Labels that show a number in decimal. Written in place, so a score shown every strike allocates
// nothing (a 32-bit number fits the string's own small buffer).
#include <charconv>
#include <cstdint>

#include "engine/Label.h"

namespace Tessarin {

inline void ShowDecimal(engine::Label& label, int32_t value) {
    char digits[16];
    label.text.assign(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

} // namespace Tessarin
