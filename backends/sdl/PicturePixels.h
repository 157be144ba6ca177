#pragma once
#include <SDL2/SDL_surface.h>

namespace sdl {

// Passes over a picture's ARGB8888 pixels, wherever they lie (a surface of their own, or a view of a
// locked texture's pixels).

// Grey at about half brightness, so a locked picture reads as unavailable but keeps its shape.
void Darken(SDL_Surface& argb);

// Every pixel wholly opaque.
bool Opaque(const SDL_Surface& argb);

} // namespace sdl
