/*
 * Draws rounded boxes, strokes and texts straight onto an SDL renderer, in target pixels. Boxes
 * are made of whole-pixel rectangles, a stroke of two triangles, and a text of one sprite from the
 * cache, scaled to its box. Blend modes and colours are set before drawing and not put back, so a
 * caller must not count on its own still being there.
 */
#include "backends/sdl/OverlayDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sdl {

namespace {
int Whole(float pixels) {
    return static_cast<int>(std::lround(pixels));
}
} // namespace

void FillRoundedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius, SDL_Color colour) {
    // Whole pixels, one rectangle for the middle and one per row of the corners: the software renderer
    // fills rectangles many times faster than triangles, and no pixel is blended twice.
    const int x0 = Whole(rect.x), y0 = Whole(rect.y), x1 = Whole(rect.x + rect.w),
              y1 = Whole(rect.y + rect.h);
    if (x1 <= x0 || y1 <= y0 || colour.a == 0)
        return;
    // At most half the shorter side, so the upper and lower corner rows cannot overlap.
    const int r = std::clamp(Whole(radius), 0, std::min(x1 - x0, y1 - y0) / 2);
    SDL_SetRenderDrawBlendMode(renderer, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    const SDL_Rect middle{x0, y0 + r, x1 - x0, y1 - y0 - 2 * r};
    SDL_RenderFillRect(renderer, &middle);
    for (int row = 0; row < r; ++row) {
        // Each row is measured at its centre. With r = 4 the outermost row has dy 3.5 and an inset
        // of 2, the innermost dy 0.5 and an inset of 0.
        const float dy = static_cast<float>(r - row) - 0.5f;
        const int inset = Whole(static_cast<float>(r) - std::sqrt(static_cast<float>(r * r) - dy * dy));
        const SDL_Rect top{x0 + inset, y0 + row, x1 - x0 - 2 * inset, 1};
        const SDL_Rect bottom{x0 + inset, y1 - 1 - row, top.w, 1};
        SDL_RenderFillRect(renderer, &top);
        SDL_RenderFillRect(renderer, &bottom);
    }
}

// The face is painted over a full box of the outline's colour, so a translucent face lets that
// colour through. The inner radius is smaller by the border, which keeps the frame equally wide
// round the corners.
void FillFramedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius, float border,
                    SDL_Color outline, SDL_Color face) {
    FillRoundedRect(renderer, rect, radius, outline);
    const SDL_FRect inner{rect.x + border, rect.y + border, rect.w - 2 * border, rect.h - 2 * border};
    FillRoundedRect(renderer, inner, std::max(0.f, radius - border), face);
}

void DrawStroke(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, SDL_Color colour) {
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length <= 0 || width <= 0 || colour.a == 0)
        return;
    // Half the width, at right angles to the stroke: from (0, 0) to (10, 0) at width 4 the corners
    // lie at y 2 and -2. The length is not zero here, so the division holds.
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    const std::array<SDL_Vertex, 4> vertices = {{{{a.x + nx, a.y + ny}, colour, {0, 0}},
                                                 {{b.x + nx, b.y + ny}, colour, {0, 0}},
                                                 {{b.x - nx, b.y - ny}, colour, {0, 0}},
                                                 {{a.x - nx, a.y - ny}, colour, {0, 0}}}};
    const std::array<int, 6> indices = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void DrawTextIn(SDL_Renderer* renderer, TextCache& texts, std::string_view text, int pixelSize,
                engine::TextAlign align, const SDL_FRect& box, SDL_Color colour) {
    if (box.w <= 0 || box.h <= 0 || colour.a == 0)
        return;
    // The same rule as the scene's labels: a text too long for its box is rendered smaller.
    pixelSize = texts.FitSize(text, pixelSize, static_cast<int>(box.w), static_cast<int>(box.h));
    const TextSprite* sprite = texts.Get(text, pixelSize, align);
    if (!sprite)
        return;
    // While a new size settles the cache hands out the nearest one it has.
    float k = static_cast<float>(pixelSize) / static_cast<float>(sprite->pixelSize);
    // Text does not grow exactly with its size, so the scaled sprite can still be too wide. One
    // 120 wide at size 30, wanted at 24, has k 0.8 and is 96 wide; a box of 90 brings k down to
    // 0.75.
    if (static_cast<float>(sprite->width) * k > box.w)
        k = box.w / static_cast<float>(sprite->width);
    const float w = static_cast<float>(sprite->width) * k, h = static_cast<float>(sprite->height) * k;
    float left = box.x + (box.w - w) / 2;
    if (align == engine::TextAlign::Left)
        left = box.x;
    else if (align == engine::TextAlign::Right)
        left = box.x + box.w - w;
    const SDL_Rect dst{Whole(left), Whole(box.y + (box.h - h) / 2), Whole(w), Whole(h)};
    // The tint stays on the cached texture, so it is set anew for every draw.
    SDL_SetTextureColorMod(sprite->texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(sprite->texture, colour.a);
    SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, sprite->texture, nullptr, &dst);
}

} // namespace sdl
