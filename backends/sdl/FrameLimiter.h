#pragma once
#include <cstdint>

#include "backends/sdl/EventPumping.h"

namespace sdl {

// Holds the loop to the game's target frame rate by sleeping until each frame is due (absolute
// deadlines, so the rate does not drift; never a busy wait). With vsync the present already waits for
// the display, so the limiter only sleeps when a frame is clearly early: a display faster than the
// target, or a driver whose vsync does not block. After a stall it starts afresh instead of racing to
// catch up.
class FrameLimiter {
public:
    explicit FrameLimiter(bool vsync) : vsync_(vsync) {}

    // Call once a frame, after presenting. A target of 0 or less means 60. With watching, the sleep
    // watches the window's X connection meanwhile (to the nanosecond rather than the millisecond).
    void Wait(int targetFps, EventPumping* watching = nullptr);

    static constexpr int MaxFps = 240;

private:
    bool vsync_;
    uint64_t deadline_ = 0; // performance-counter ticks
};

} // namespace sdl
