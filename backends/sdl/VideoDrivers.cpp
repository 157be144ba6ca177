/*
 * Sets SDL's video driver hint to a comma-separated list of its drivers other than Wayland, when
 * the environment points to no Wayland session and neither the environment nor a hint has named a
 * driver.
 */
#include "backends/sdl/VideoDrivers.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace sdl {

void SkipUnreachableWayland() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // An absolute WAYLAND_DISPLAY is a socket path in itself and needs no runtime folder.
    const bool reachable =
        std::getenv("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_SOCKET") || (display && display[0] == '/');
    if (reachable || std::getenv("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::string_view(name) == "wayland")
            continue;
        if (!others.empty())
            others += ',';
        others += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

} // namespace sdl
