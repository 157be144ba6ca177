/*
 * Gives a window's size under X11 only: one function asks the X server, the other takes the size
 * SDL holds. Both return nothing when SDL cannot describe the window or it belongs to another
 * driver.
 */
#include "backends/sdl/SizeOnScreen.h"

#include <SDL2/SDL_syswm.h>

namespace sdl {

std::optional<SDL_Point> SizeOnScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version before filling the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0)
            return SDL_Point{attributes.width, attributes.height};
    }
#else
    (void)window;
#endif
    return std::nullopt;
}

std::optional<SDL_Point> SizeOnScreenAsMade(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    SDL_Point size{};
    SDL_GetWindowSize(window, &size.x, &size.y);
    return size;
}

} // namespace sdl
