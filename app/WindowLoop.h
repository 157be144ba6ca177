#pragma once
// The window's frames: events in, a frame of the game, the scene drawn with the services' screens over
// it, and the wait for the next one.
#include <chrono>
#include <optional>

#include "app/DesktopGame.h"
#include "app/FrameTiming.h"
#include "app/WindowApp.h"
#include "backends/sdl/RendererChoice.h"
#include "backends/sdl/Window.h"

namespace app {

// When the game was launched: the process's age then, and that moment on the steady clock.
struct LaunchMoment {
    std::optional<double> processAge;
    std::chrono::steady_clock::time_point at;
};

// Runs frames until the player closes the window, the game quits or options.seconds have passed; the
// last frame tells the game it goes to the background. Returns the exit code: 1 when a frame failed
// (said on stderr), else 0.
int RunFrames(DesktopGame& game, sdl::Window& window, const sdl::WindowRenderer& renderer,
              const WindowOptions& options, const LaunchMoment& launch, FrameStats& stats);

} // namespace app
