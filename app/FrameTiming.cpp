/*
 * Prints frame statistics as one line on stdout, with seconds turned into milliseconds: a startup
 * of 0.25 shows as startup_ms=250.0.
 */
#include "app/FrameTiming.h"

#include <cstdio>
#include <iostream>

namespace app {

void PrintTiming(const FrameStats& stats, const sdl::WindowRenderer& renderer) {
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "timing startup_ms=%.1f first_frame_ms=%.1f frames=%lld presented=%lld longest_frame_ms=%.1f "
        "renderer=%s",
        stats.startup * 1000, stats.firstFrame * 1000, stats.stepped, stats.presented, stats.longest * 1000,
        renderer.name.c_str());
    // The reason stays outside the fixed buffer, which would cut it short.
    std::cout << line << " (" << renderer.reason << ")\n";
}

} // namespace app
