/*
 * Reads the minimum size from a window's normal hints over SDL's own X connection.
 */
#include "tests/support/X11SizeHints.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

namespace test_support {

std::optional<SDL_Point> MinimumSizeHint(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XSizeHints hints{};
    long given = 0;
    // The hints can exist without a minimum size; the flag tells an absent one from a minimum of
    // zero.
    if (!XGetWMNormalHints(info.info.x11.display, info.info.x11.window, &hints, &given) ||
        !(hints.flags & PMinSize))
        return std::nullopt;
    return SDL_Point{hints.min_width, hints.min_height};
}

} // namespace test_support
