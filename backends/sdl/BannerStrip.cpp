/*
 * Turns the banner's rectangle into whole rows taken off the window's top or bottom edge.
 */
#include "backends/sdl/BannerStrip.h"

#include <algorithm>
#include <cmath>

namespace sdl {

BannerStrip BannerStrip::Of(const desktop::LocalAdNetwork::View& view, int height) {
    BannerStrip strip;
    if (!view.banner)
        return strip;
    const desktop::LocalAdNetwork::Rect& r = view.bannerRect;
    // The small slack keeps float noise from costing a row: 50.0004 gives 50 rows, 50.2 gives 51.
    const auto rows = [](float pixels) { return std::max(0, static_cast<int>(std::ceil(pixels - 1e-3f))); };
    if (r.y <= 0)
        strip.top = rows(r.y + r.h);
    else
        strip.bottom = rows(static_cast<float>(height) - r.y);
    return strip;
}

int BannerStrip::ViewHeight(int height) const {
    return std::max(1, height - top - bottom);
}

} // namespace sdl
