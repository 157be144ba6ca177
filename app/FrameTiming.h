#pragma once
// The window's timing line (--timing): start-up, frames stepped and presented, and the longest frame.
#include "backends/sdl/RendererChoice.h"

namespace app {

struct FrameStats {
    double startup = -1; // seconds from process start to the first presented frame
    double firstFrame = 0;
    double longest = 0;
    long long stepped = 0;   // frames of the game run
    long long presented = 0; // of those, the frames that differed from the last, and redraws after an expose
};

void PrintTiming(const FrameStats& stats, const sdl::WindowRenderer& renderer);

} // namespace app
