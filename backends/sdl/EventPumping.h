#pragma once
// When the window pumps SDL's events. Under X11 a pump reads the server's socket, flushes what is
// queued for it and runs SDL's own timers: with nothing sent by the server, that is a good part of an
// idle frame. So the window pumps when the server has sent an event (in Xlib's queue, in the
// connection's, where waiting for a present's reply leaves what came before it, or on the socket), every
// frame for a while after one came (SDL hands a focus change over 200 ms after it arrives), and at least
// every PumpEvery (SDL's signals, the screensaver's tick); SDL's queue itself is read every frame, for
// what other threads push. Without an X connection (other drivers) every frame pumps.
#include <SDL2/SDL_video.h>

namespace sdl {

class EventPumping {
public:
    // Finds the window's X connection, if it has one.
    explicit EventPumping(SDL_Window* window);

    // Once a frame, before the queue is read; now: seconds on a steady clock. True when it pumped.
    bool BeforeEvents(double now);

    // Whether a pump is due, and if so it counts as done. serverQuiet: nothing to read from the
    // server (always false without a connection to look at).
    bool Due(double now, bool serverQuiet);

    // Whether the X server has sent no event; false without an X connection.
    bool ServerQuiet() const;

    static constexpr double PumpEvery = 0.125;
    static constexpr double KeepPumpingAfterServer = 0.25;

private:
    void* display_ = nullptr; // Xlib's Display, kept opaque so that Xlib's macros stay in the .cpp
    double lastPump_ = -1;
    double lastFromServer_ = -1;
};

} // namespace sdl
