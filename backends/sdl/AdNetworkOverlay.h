#pragma once
// The local ad network's adverts drawn over the game: the banner strip, and a rewarded video covering
// the whole window with its title, its countdown and a close cross.
#include <SDL2/SDL_render.h>

#include "backends/desktop/LocalAdNetwork.h"
#include "backends/sdl/TextCache.h"

namespace sdl {

// Draws `view`, which the network gave for this width x height target (window pixels, y down).
void DrawAdOverlay(SDL_Renderer* renderer, TextCache& texts, const desktop::LocalAdNetwork::View& view,
                   int width, int height);

} // namespace sdl
