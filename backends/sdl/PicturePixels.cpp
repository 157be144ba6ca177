/*
 * Walks a 32-bit surface row by row through its byte pitch, either rewriting the colour in place
 * or testing alpha up to the first failure.
 */
#include "backends/sdl/PicturePixels.h"

namespace sdl {

void Darken(SDL_Surface& argb) {
    for (int y = 0; y < argb.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb.pixels) + y * argb.pitch);
        for (int x = 0; x < argb.w; ++x) {
            Uint32 p = row[x];
            Uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so white gives 255 before the scaling and 115 after it.
            Uint32 grey = ((77 * r + 150 * g + 29 * b) >> 8) * 115 / 255;
            row[x] = (p & 0xff000000u) | (grey << 16) | (grey << 8) | grey;
        }
    }
}

bool Opaque(const SDL_Surface& argb) {
    for (int y = 0; y < argb.h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb.pixels) + y * argb.pitch);
        for (int x = 0; x < argb.w; ++x)
            if ((row[x] >> 24) != 0xff)
                return false;
    }
    return true;
}

} // namespace sdl
