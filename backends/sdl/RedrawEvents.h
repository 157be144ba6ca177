#pragma once
// Window events after which the window's picture may be gone or stale, though the game drew nothing new.
#include <SDL2/SDL_events.h>

namespace sdl {

// True for an expose, a size change, the window shown or restored, and a focus change: the window
// manager may have dropped or covered its contents, so the next frame is drawn and presented even when
// it would look like the last one.
bool NeedsRedraw(const SDL_WindowEvent& event);

} // namespace sdl
