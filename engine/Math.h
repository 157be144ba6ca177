/*
 * Small value types for layout and colour; a default colour is opaque white.
 */
#pragma once

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace engine
