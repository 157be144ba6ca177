#include "backends/sdl/FrameLimiter.h"

#include <SDL2/SDL_timer.h>

#include <algorithm>

namespace sdl {

void FrameLimiter::Wait(int targetFps, EventPumping* watching) {
    int fps = targetFps > 0 ? std::min(targetFps, MaxFps) : 60;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frequency / static_cast<uint64_t>(fps);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (deadline_ == 0 || now > deadline_ + period)
        deadline_ = now; // the first frame, or after a stall
    deadline_ += period;
    if (now >= deadline_)
        return;
    uint64_t ahead = deadline_ - now;
    // Under vsync, a couple of milliseconds early is the display's own rhythm, not a reason to sleep.
    if (vsync_ && ahead < frequency / 500)
        return;
    if (watching && watching->Watches()) {
        watching->Sleep(ahead * 1000000000 / frequency);
        return;
    }
    auto ms = static_cast<Uint32>(ahead * 1000 / frequency);
    if (ms > 0)
        SDL_Delay(ms);
}

} // namespace sdl
