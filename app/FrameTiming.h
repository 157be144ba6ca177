#pragma once
// The window's timing line (--timing): start-up, frames presented and the longest frame.
#include "backends/sdl/RendererChoice.h"

namespace app {

struct FrameStats {
    double startup = -1; // seconds from process start to the first presented frame
    double firstFrame = 0;
    double longest = 0;
    long long presented = 0;
};

void PrintTiming(const FrameStats& stats, const sdl::WindowRenderer& renderer);

} // namespace app
