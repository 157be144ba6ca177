#include "backends/sdl/OpaqueCore.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sdl {

namespace {

// Below these a core saves less than the extra copies cost.
constexpr int kLeastSide = 8;
constexpr int64_t kLeastShare = 4; // of the picture: a quarter

} // namespace

SDL_Rect OpaqueCore(SDL_Surface& surface) {
    const int w = surface.w, h = surface.h;
    if (w < kLeastSide || h < kLeastSide || surface.format->BytesPerPixel != 4 || surface.format->Amask == 0)
        return {};
    const Uint32 amask = surface.format->Amask;
    SDL_LockSurface(&surface);
    // Each row's run of opaque pixels through the middle column; none where that pixel is not opaque.
    const int middle = w / 2;
    std::vector<int> left(static_cast<size_t>(h)), right(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        int l = middle, r = middle;
        if ((row[middle] & amask) == amask) {
            while (l > 0 && (row[l - 1] & amask) == amask)
                --l;
            r = middle + 1;
            while (r < w && (row[r] & amask) == amask)
                ++r;
        }
        left[static_cast<size_t>(y)] = l;
        right[static_cast<size_t>(y)] = r;
    }
    SDL_UnlockSurface(&surface);
    // Rows top..bottom through the middle row, each side narrowed to what every row holds: the widest
    // area of them all.
    const int mid = h / 2;
    SDL_Rect best{};
    int64_t bestArea = 0;
    int topLeft = left[static_cast<size_t>(mid)], topRight = right[static_cast<size_t>(mid)];
    for (int top = mid; top >= 0 && topLeft < topRight; --top) {
        topLeft = std::max(topLeft, left[static_cast<size_t>(top)]);
        topRight = std::min(topRight, right[static_cast<size_t>(top)]);
        int l = topLeft, r = topRight;
        for (int bottom = mid; bottom < h && l < r; ++bottom) {
            l = std::max(l, left[static_cast<size_t>(bottom)]);
            r = std::min(r, right[static_cast<size_t>(bottom)]);
            const int64_t area = int64_t{r - l} * (bottom - top + 1);
            if (r > l && area > bestArea) {
                bestArea = area;
                best = {l, top, r - l, bottom - top + 1};
            }
        }
    }
    if (best.w < kLeastSide || best.h < kLeastSide || bestArea * kLeastShare < int64_t{w} * h)
        return {};
    return best;
}

} // namespace sdl
