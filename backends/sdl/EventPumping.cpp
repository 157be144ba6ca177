#include "backends/sdl/EventPumping.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_timer.h>
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <utility>

namespace sdl {

EventPumping::EventPumping(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display_ = info.info.x11.display;
        socket_ = ConnectionNumber(info.info.x11.display);
    }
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

bool EventPumping::ServerQuiet() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_)
        return false;
    auto* display = static_cast<Display*>(display_);
    const bool watchedQuiet = watched_ && !heard_;
    watched_ = heard_ = false;
    if (std::exchange(signalled_, false))
        return false;
    // Xlib's queue alone, or that, the connection's and one read of the socket (the events come into
    // Xlib's queue, where the pump takes them).
    return watchedQuiet ? QLength(display) == 0 : XEventsQueued(display, QueuedAfterReading) == 0;
#else
    return false;
#endif
}

void EventPumping::Sleep(uint64_t nanoseconds) {
    if (socket_ < 0) {
        SDL_Delay(static_cast<Uint32>(nanoseconds / 1000000));
        return;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const uint64_t end = static_cast<uint64_t>(deadline.tv_nsec) + nanoseconds;
    deadline.tv_sec += static_cast<time_t>(end / 1000000000);
    deadline.tv_nsec = static_cast<long>(end % 1000000000);
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                           static_cast<long>(nanoseconds % 1000000000)};
    pollfd connection{socket_, POLLIN, 0};
    watched_ = true;
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    if (ready == 0)
        return;
    // Something came (or a signal, or the connection broke: the pump shows SDL either): the next frame
    // pumps, and the rest of the sleep no longer watches.
    heard_ = true;
    signalled_ = signalled_ || (ready < 0 && errno == EINTR);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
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
