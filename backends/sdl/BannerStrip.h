#pragma once
// The rows of a window that the banner keeps for itself while it shows. The game's view is fitted
// into the rest, as a phone's safe area works, so nothing of the game is ever under the banner.
#include "backends/desktop/LocalAdNetwork.h"
#include "backends/sdl/Letterbox.h"

namespace sdl {

struct BannerStrip {
    int top = 0, bottom = 0; // whole rows, rounded up so that no row of the game is under the banner

    // No strip while the view has no banner.
    static BannerStrip Of(const desktop::LocalAdNetwork::View& view, int height);

    int ViewHeight(int height) const;
    Letterbox Fit(int width, int height) const { return Letterbox::Fit(width, height, top, bottom); }
};

} // namespace sdl
