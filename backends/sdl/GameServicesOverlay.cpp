/*
 * Draws a panel over the game in two steps: LayOutGameServices works out the panel's rectangles
 * from the window's size and the number of rows, then DrawGameServicesOverlay paints them back to
 * front, so the order of its calls decides what covers what. Sizes are constants in layout units,
 * multiplied by the letterbox's scale to become target pixels. No state is kept here between
 * frames; the text cache belongs to the caller.
 */
#include "backends/sdl/GameServicesOverlay.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/Letterbox.h"
#include "backends/sdl/OverlayDrawing.h"

namespace sdl {

namespace {

using Kind = desktop::GameServicesScreen::Kind;

// The panel on the 1080 x 1920 layout: its size and centre, the frame's width and the parts inside.
constexpr float kPanelWidth = 940, kPanelHeight = 1560, kPanelCentreY = 960;
constexpr float kFrame = 26, kBandHeight = 150, kListMargin = 40, kHintHeight = 110;
// At the longest pitch, 124 units, the gap is 17.36 and the row itself 106.64 high.
constexpr float kLongestRowPitch = 124, kRowGap = 0.14f; // of a row's pitch

constexpr SDL_Color kDim = Rgb(0x000000, 0xa6);
constexpr SDL_Color kOutline = Rgb(0x3a2418);
constexpr SDL_Color kWood = Rgb(0xb9763a);
constexpr SDL_Color kParchment = Rgb(0xfff8e8);
constexpr SDL_Color kBand = Rgb(0xe24b34);
constexpr SDL_Color kBandEdge = Rgb(0x7a1c12);
constexpr SDL_Color kWhite = Rgb(0xffffff);
constexpr SDL_Color kRow = Rgb(0xf1dcb4);
constexpr SDL_Color kRowText = Rgb(0x7a451c);
constexpr SDL_Color kComplete = Rgb(0xffe27a);
constexpr SDL_Color kCompleteEdge = Rgb(0x9c6b12);
constexpr SDL_Color kFaint = Rgb(0x93592a);

constexpr const char* kHint = "Tap or press Escape to close";

int TextSize(float pixels) {
    // At least 1, so that a tiny window never asks for text of size 0.
    return std::max(1, static_cast<int>(std::lround(pixels)));
}

void DrawRow(SDL_Renderer* renderer, TextCache& texts, const desktop::GameServicesScreen::Row& row,
             const SDL_FRect& at, float scale) {
    const float radius = at.h * 0.25f;
    if (row.complete)
        FillFramedRect(renderer, at, radius, std::max(1.f, 4 * scale), kCompleteEdge, kComplete);
    else
        FillRoundedRect(renderer, at, radius, kRow);
    const float pad = 26 * scale;
    // Text shrinks with its row: at scale 1 a row 106.64 high gets the cap of 44, one 60 high gets
    // 27.
    const int size = TextSize(std::min(at.h * 0.45f, 44 * scale));
    const SDL_Color colour = row.complete ? kOutline : kRowText;
    // The name gets 68% of the width between the pads, the value what is left after one more pad.
    // At scale 1 a row is 808 wide, so 756 lies between the pads: 514.08 for the name, 215.92 for
    // the value.
    const SDL_FRect name{at.x + pad, at.y, (at.w - 2 * pad) * 0.68f, at.h};
    const SDL_FRect value{name.x + name.w + pad, at.y, at.x + at.w - pad - (name.x + name.w + pad), at.h};
    DrawTextIn(renderer, texts, row.name, size, engine::TextAlign::Left, name, colour);
    DrawTextIn(renderer, texts, row.value, size, engine::TextAlign::Right, value, colour);
}

// The game dimmed around the panel: under its opaque frame nothing needs blending, but for the corners
// that the frame's rounding leaves out.
void DimAround(SDL_Renderer* renderer, const SDL_FRect& panel, float radius, int width, int height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float right = panel.x + panel.w, bottom = panel.y + panel.h;
    // The top and bottom strips span the whole width, the side ones only the panel's height. They
    // must not overlap, as the translucent colour would darken the shared part twice.
    FillRoundedRect(renderer, {0, 0, w, panel.y}, 0, kDim);
    FillRoundedRect(renderer, {0, bottom, w, h - bottom}, 0, kDim);
    FillRoundedRect(renderer, {0, panel.y, panel.x, panel.h}, 0, kDim);
    FillRoundedRect(renderer, {right, panel.y, w - right, panel.h}, 0, kDim);
    for (float x : {panel.x, right - radius})
        for (float y : {panel.y, bottom - radius})
            FillRoundedRect(renderer, {x, y, radius, radius}, 0, kDim);
}

} // namespace

SDL_FRect GameServicesLayout::Row(size_t index) const {
    return {list.x, list.y + static_cast<float>(index) * rowPitch, list.w, rowPitch * (1 - kRowGap)};
}

GameServicesLayout LayOutGameServices(size_t rowCount, int width, int height) {
    const Letterbox box = Letterbox::Fit(width, height);
    GameServicesLayout layout;
    const float s = layout.scale = box.scale;
    // Layout y grows upwards and target y downwards, so the panel's top edge is its centre plus
    // half its height: 960 + 780 = 1740.
    layout.panel = {box.X((engine::Input::ReferenceWidth - kPanelWidth) / 2),
                    box.Y(kPanelCentreY + kPanelHeight / 2), kPanelWidth * s, kPanelHeight * s};
    const SDL_FRect& p = layout.panel;
    layout.face = {p.x + kFrame * s, p.y + kFrame * s, p.w - 2 * kFrame * s, p.h - 2 * kFrame * s};
    const SDL_FRect& f = layout.face;
    layout.band = {f.x, f.y, f.w, kBandHeight * s};
    layout.hint = {f.x, f.y + f.h - kHintHeight * s, f.w, kHintHeight * s};
    const float top = layout.band.y + layout.band.h + kListMargin * s;
    layout.list = {f.x + kListMargin * s, top, f.w - 2 * kListMargin * s, layout.hint.y - top};
    layout.rowPitch = kLongestRowPitch * s;
    // An empty list keeps the longest pitch and avoids a division by zero. The list is 1208 units
    // high: 9 rows need 1116 and keep the pitch of 124, while 10 would need 1240 and shrink to
    // 120.8.
    if (rowCount > 0)
        layout.rowPitch = std::min(layout.rowPitch, layout.list.h / static_cast<float>(rowCount));
    return layout;
}

void DrawGameServicesOverlay(SDL_Renderer* renderer, TextCache& texts,
                             const desktop::GameServicesScreen& screen, int width, int height) {
    if (screen.open == Kind::None)
        return;
    const GameServicesLayout layout = LayOutGameServices(screen.rows.size(), width, height);
    const float s = layout.scale;
    const float corner = 48 * s;
    DimAround(renderer, layout.panel, corner, width, height);
    FillFramedRect(renderer, layout.panel, corner, 6 * s, kOutline, kWood);
    FillRoundedRect(renderer, layout.face, 30 * s, kParchment);
    // The band's top corners follow the face; its bottom is straight, over a dark edge.
    FillRoundedRect(renderer, layout.band, 30 * s, kBand);
    // Painting the lower half again with square corners hides the rounded ones: it is 75 units
    // high, more than the radius of 30.
    const SDL_FRect lower{layout.band.x, layout.band.y + layout.band.h / 2, layout.band.w, layout.band.h / 2};
    FillRoundedRect(renderer, lower, 0, kBand);
    FillRoundedRect(renderer, {layout.band.x, layout.band.y + layout.band.h - 3 * s, layout.band.w, 6 * s}, 0,
                    kBandEdge);
    DrawTextIn(renderer, texts, screen.title, TextSize(64 * s), engine::TextAlign::Center, layout.band,
               kWhite);

    if (screen.rows.empty()) {
        // The placeholder sits where the first row would be, at the longest pitch, instead of in
        // the middle of the list.
        const SDL_FRect line{layout.list.x, layout.list.y, layout.list.w, kLongestRowPitch * s};
        DrawTextIn(renderer, texts, screen.placeholder, TextSize(48 * s), engine::TextAlign::Center, line,
                   kFaint);
    }
    for (size_t i = 0; i < screen.rows.size(); ++i)
        DrawRow(renderer, texts, screen.rows[i], layout.Row(i), s);

    DrawTextIn(renderer, texts, kHint, TextSize(36 * s), engine::TextAlign::Center, layout.hint, kFaint);
}

} // namespace sdl
