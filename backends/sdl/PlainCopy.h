#pragma once
#include <SDL2/SDL_render.h>

namespace sdl {

// Draws `from` (its part `src`, or all of it when null) over the whole of the target texture `into`,
// flipped as asked (SDL_RendererFlip), as its plain pixels: no tint, no blending. Such copies are made
// in the middle of a frame, so the renderer's target and clipping are put back as they were.
void PlainCopy(SDL_Renderer* renderer, SDL_Texture* from, const SDL_Rect* src, SDL_Texture* into, int flip);

} // namespace sdl
