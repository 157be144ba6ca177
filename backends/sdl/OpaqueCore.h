#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>

namespace sdl {

// The largest rectangle of wholly opaque pixels about the middle of a 32-bit picture with alpha (a
// plank's wood inside its soft outline), or an empty one when it would be too small to matter. Drawn
// without blending, those pixels cost a plain copy; only the rim around them is blended.
SDL_Rect OpaqueCore(SDL_Surface& surface);

} // namespace sdl
