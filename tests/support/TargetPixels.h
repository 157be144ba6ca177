#pragma once
// An offscreen target's pixels row by row without the padding, for tests that compare drawings.
#include "backends/sdl/OffscreenTarget.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

namespace test_support {

inline std::vector<Uint32> PixelsOf(sdl::OffscreenTarget& target) {
    SDL_Surface* surface = target.Surface();
    std::vector<Uint32> pixels(static_cast<size_t>(surface->w * surface->h));
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y * surface->w)],
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                    static_cast<size_t>(surface->w) * sizeof(Uint32));
    return pixels;
}

} // namespace test_support
