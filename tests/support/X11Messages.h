#pragma once
// A message or a key press sent to a window from another client of its X server, and the message told
// apart among SDL's window-system events (kept apart from the tests so that Xlib's macros stay out of
// them).
#include <SDL2/SDL.h>

namespace test_support {

// Sends a client message carrying value to the window over a connection of its own, and waits until
// the server has handled it (so it is on its way to the window's own connection). False off X11.
bool SendClientMessage(SDL_Window* window, long value);

// Sends a press of the key the server's keyboard map gives the keysym named (as Xlib names them: "a",
// "Escape") to the window over a connection of its own, and waits until the server has handled it.
// False off X11 or for a key the map lacks.
bool SendKeyPress(SDL_Window* window, const char* keysymName);

// Whether the event is SDL's window-system event for such a message carrying value.
bool IsClientMessage(const SDL_Event& event, long value);

} // namespace test_support
