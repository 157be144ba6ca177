#pragma once
#include <array>

#include "engine/Image.h"
#include "engine/Math.h"

namespace sdl {

// The part of a picture that a fill amount shows, in the picture's unit square (u to the right, v down).
struct FillRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Horizontal fills grow from the left edge, vertical ones from the bottom edge (meters rise).
FillRect LinearFill(engine::FillMethod method, float fill);

// A radial fill is a fan around the centre, sweeping clockwise from twelve o'clock by fill x 360 degrees:
// points[0] is the centre, then the boundary points in sweep order (the start, the corners passed, the end).
struct FillFan {
    std::array<engine::Vec2, 7> points{};
    int count = 0;
};
FillFan RadialFill(float fill);

} // namespace sdl
