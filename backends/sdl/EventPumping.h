#pragma once
// When the window pumps SDL's events. Under X11 a pump reads the server's socket, flushes what is
// queued for it and runs SDL's own timers: with nothing sent by the server, that is a good part of an
// idle frame. So the window pumps when the server has sent an event, every frame for a while after one
// came (SDL hands a focus change over 200 ms after it arrives), after a signal broke the frame's sleep
// (SDL turns SIGINT and SIGTERM into a quit as it pumps), and at least every PumpEvery (a signal that
// came outside the sleep, the screensaver's tick every 30 s); SDL's queue itself is read every frame,
// for what other threads push. Without an X connection (other drivers) every frame pumps.
//
// Whether the server sent anything is mostly known from the frame's sleep, which waits on the
// connection's socket: after a sleep that saw nothing, only Xlib's queue is left to look at (a
// present's wait for its reply reads what came before the reply off the socket, where the sleep no
// longer sees it, and Xlib puts those events in its queue before it returns). Without such a sleep
// Xlib looks in its queue, the connection's and the socket.
#include <SDL2/SDL_video.h>

#include <cstdint>

namespace sdl {

class EventPumping {
public:
    // Finds the window's X connection, if it has one.
    explicit EventPumping(SDL_Window* window);

    // Once a frame, before the queue is read; now: seconds on a steady clock. True when it pumped.
    bool BeforeEvents(double now);

    // Whether the frame's sleep can watch the X connection.
    bool Watches() const { return socket_ >= 0; }

    // Sleeps that long, watching the X connection (when Watches()) until something comes from it.
    void Sleep(uint64_t nanoseconds);

    // Whether a pump is due, and if so it counts as done. serverQuiet: nothing sent by the server.
    bool Due(double now, bool serverQuiet);

    // Whether the X server has sent no event since the last look and no signal broke a sleep; false
    // without an X connection.
    bool ServerQuiet();

    static constexpr double PumpEvery = 0.5;
    static constexpr double KeepPumpingAfterServer = 0.25;

private:
    void* display_ = nullptr; // Xlib's Display, kept opaque so that Xlib's macros stay in the .cpp
    int socket_ = -1;
    bool watched_ = false;   // a sleep watched the socket since the last look
    bool heard_ = false;     // and something came, or it was interrupted
    bool signalled_ = false; // a signal broke a sleep since the last look
    double lastPump_ = -1;
    double lastFromServer_ = -1;
};

} // namespace sdl
