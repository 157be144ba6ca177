#pragma once
#include <SDL2/SDL_video.h>

namespace sdl {

// Gives a window not yet shown its minimum size. Under X11 the minimum goes straight into the size
// hints the window manager reads when the window is mapped: SDL's own call also resizes the window to
// the size it already has, syncs with the X server three times and reads the window's attributes twice.
void SetMinimumSize(SDL_Window* window, int width, int height);

} // namespace sdl
