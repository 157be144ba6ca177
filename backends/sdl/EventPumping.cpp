#include "backends/sdl/EventPumping.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_syswm.h>

namespace sdl {

EventPumping::EventPumping(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display_ = info.info.x11.display;
#else
    (void)window;
#endif
}

bool EventPumping::BeforeEvents(double now) {
    if (!Due(now, ServerQuiet()))
        return false;
    SDL_PumpEvents();
    return true;
}

bool EventPumping::ServerQuiet() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Xlib's queue, then the connection's (where a reply's wait leaves what came before the reply),
    // then one read of the socket: the events come into Xlib's queue, where the pump takes them.
    return display_ && XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) == 0;
#else
    return false;
#endif
}

bool EventPumping::Due(double now, bool serverQuiet) {
    if (!serverQuiet)
        lastFromServer_ = now;
    const bool due = !serverQuiet || lastPump_ < 0 || now - lastPump_ >= PumpEvery ||
                     (lastFromServer_ >= 0 && now - lastFromServer_ < KeepPumpingAfterServer);
    if (due)
        lastPump_ = now;
    return due;
}

} // namespace sdl
