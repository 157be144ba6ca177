#pragma once
// What the overlays of the desktop services are drawn with, in window pixels: flat rounded shapes in the
// game's palette and one-line texts in the font of the game's labels.
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <string_view>

#include "backends/sdl/TextCache.h"
#include "engine/Label.h"

namespace sdl {

// 0xRRGGBB, opaque unless told.
constexpr SDL_Color Rgb(uint32_t rgb, Uint8 alpha = 255) {
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), alpha};
}

// Blended over what is drawn; the radius is kept within half the shorter side.
void FillRoundedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius, SDL_Color colour);
// A rounded face inside an outline `border` pixels wide, as the game's panels and buttons are drawn.
void FillFramedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius, float border,
                    SDL_Color outline, SDL_Color face);
// A straight stroke `width` pixels wide from a to b.
void DrawStroke(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, SDL_Color colour);
// One line of text in `box`: centred from top to bottom, placed across by `align`, and shrunk to the box's
// width when it is wider.
void DrawTextIn(SDL_Renderer* renderer, TextCache& texts, std::string_view text, int pixelSize,
                engine::TextAlign align, const SDL_FRect& box, SDL_Color colour);

} // namespace sdl
