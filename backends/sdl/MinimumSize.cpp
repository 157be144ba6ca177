/*
 * Sets the smallest size a window may take, writing the X11 size hints itself when the window
 * lives on X11 and going through SDL otherwise.
 */
#include "backends/sdl/MinimumSize.h"

#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace sdl {

void SetMinimumSize(SDL_Window* window, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version out of the struct and fails without it.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        if (XSizeHints* hints = XAllocSizeHints()) {
            // The hints SDL made the window with (its place) are kept beside the minimum.
            long given = 0;
            XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &given);
            hints->min_width = width;
            hints->min_height = height;
            // The minimum fields count only with this flag; the flags read above stay set.
            hints->flags |= PMinSize;
            XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
            XFree(hints);
            return;
        }
    }
#endif
    SDL_SetWindowMinimumSize(window, width, height);
}

} // namespace sdl
