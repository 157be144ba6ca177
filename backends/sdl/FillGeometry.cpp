#include "backends/sdl/FillGeometry.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {
constexpr float kPi = 3.14159265358979f;

// Where a ray from the centre at this clockwise angle from "up" leaves the unit square.
engine::Vec2 EdgePoint(float radians) {
    float dx = std::sin(radians), dy = -std::cos(radians);
    float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}
} // namespace

FillRect LinearFill(engine::FillMethod method, float fill) {
    fill = engine::Clamp01(fill);
    if (method == engine::FillMethod::Vertical)
        return {0, 1 - fill, 1, 1};
    return {0, 0, fill, 1};
}

FillFan RadialFill(float fill) {
    fill = engine::Clamp01(fill);
    FillFan fan;
    if (fill <= 0)
        return fan;
    fan.points[fan.count++] = {0.5f, 0.5f};
    fan.points[fan.count++] = {0.5f, 0};
    // The corners lie at 45, 135, 225 and 315 degrees of the sweep.
    static constexpr std::array<engine::Vec2, 4> corners = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    float sweep = fill * 360;
    for (int i = 0; i < 4; ++i)
        if (sweep > 45.f + 90.f * static_cast<float>(i))
            fan.points[fan.count++] = corners[static_cast<size_t>(i)];
    fan.points[fan.count++] = fill >= 1 ? engine::Vec2{0.5f, 0} : EdgePoint(sweep * kPi / 180);
    return fan;
}

} // namespace sdl
