#pragma once
#include <SDL2/SDL_rect.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"

namespace sdl {

// Where the 1080 x 1920 layout sits in a target of width x height pixels: scaled to fit and centred in
// the target's view (the target less the rows kept for a banner strip at its top or bottom), the rest
// left to the bars. The same mapping as engine::Input::ToLayout over the view, the other way round.
struct Letterbox {
    int width = 0, height = 0;
    float scale = 1, offsetX = 0, offsetY = 0;

    // reservedTop and reservedBottom: rows of the target that are not the game's.
    static Letterbox Fit(int width, int height, int reservedTop = 0, int reservedBottom = 0) {
        Letterbox box;
        box.width = std::max(1, width);
        box.height = std::max(1, height);
        const int top = std::clamp(reservedTop, 0, box.height - 1);
        const int viewHeight = std::max(1, box.height - top - std::clamp(reservedBottom, 0, box.height - 1));
        box.scale =
            std::min(box.width / engine::Input::ReferenceWidth, viewHeight / engine::Input::ReferenceHeight);
        box.offsetX = (box.width - engine::Input::ReferenceWidth * box.scale) / 2;
        box.offsetY = static_cast<float>(top) + (viewHeight - engine::Input::ReferenceHeight * box.scale) / 2;
        return box;
    }

    // Layout units (y up) to target pixels (y down).
    float X(float layoutX) const { return offsetX + layoutX * scale; }
    float Y(float layoutY) const { return offsetY + (engine::Input::ReferenceHeight - layoutY) * scale; }

    // The layout's rectangle in whole pixels; outside it are the bars.
    SDL_Rect Area() const {
        int x = static_cast<int>(std::lround(offsetX)), y = static_cast<int>(std::lround(offsetY));
        int w = static_cast<int>(std::lround(engine::Input::ReferenceWidth * scale));
        int h = static_cast<int>(std::lround(engine::Input::ReferenceHeight * scale));
        return {x, y, std::min(w, width - x), std::min(h, height - y)};
    }
};

} // namespace sdl
