/*
 * Draws a view of the local ad network with SDL: the banner strip where the view puts it, and the
 * video as a full-window layer. Sizes are fractions of the strip, button or window, so the layout
 * scales with the target, with lower limits that keep borders and strokes visible. The close
 * button is drawn at the view's own rectangle, not one worked out here.
 */
#include "backends/sdl/AdNetworkOverlay.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/OverlayDrawing.h"

namespace sdl {

namespace {

using Rect = desktop::LocalAdNetwork::Rect;

constexpr SDL_Color kOutline = Rgb(0x3a2418);
constexpr SDL_Color kBannerFace = Rgb(0xfff4a0);
constexpr SDL_Color kBadge = Rgb(0xff9a2a);
constexpr SDL_Color kWhite = Rgb(0xffffff);
constexpr SDL_Color kVideoBackdrop = Rgb(0x221e1e);
constexpr SDL_Color kCard = Rgb(0xffd27a);
constexpr SDL_Color kCounting = Rgb(0xfff4a0);
constexpr SDL_Color kEarned = Rgb(0x8fe36a);
constexpr SDL_Color kCloseFace = Rgb(0xdfe3e7);

SDL_FRect ToFRect(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// Rounds to a whole size of at least 1, so a tiny strip asking for 0.3 gets 1 instead of 0.
int TextSize(float pixels) {
    return std::max(1, static_cast<int>(std::lround(pixels)));
}

void DrawBanner(SDL_Renderer* renderer, TextCache& texts, const desktop::LocalAdNetwork::View& view) {
    const SDL_FRect strip = ToFRect(view.bannerRect);
    const float border = std::max(2.f, strip.h * 0.06f);
    FillFramedRect(renderer, strip, 0, border, kOutline, kBannerFace);
    // For a strip 100 high the border is 6 and the inner height 88. The badge then starts 23.6
    // from the left and is 105.6 wide, and the text begins at 155.6, leaving the same 26.4 gap
    // before the right border.
    const float inner = strip.h - 2 * border;
    const SDL_FRect badge{strip.x + border + inner * 0.2f, strip.y + border + inner * 0.2f, inner * 1.2f,
                          inner * 0.6f};
    FillRoundedRect(renderer, badge, badge.h / 3, kBadge);
    DrawTextIn(renderer, texts, "AD", TextSize(badge.h * 0.7f), engine::TextAlign::Center, badge, kWhite);
    const float textLeft = badge.x + badge.w + inner * 0.3f;
    const SDL_FRect line{textLeft, strip.y + border, strip.x + strip.w - border - inner * 0.3f - textLeft,
                         inner};
    DrawTextIn(renderer, texts, view.bannerText, TextSize(inner * 0.42f), engine::TextAlign::Center, line,
               kOutline);
}

void DrawClose(SDL_Renderer* renderer, const desktop::LocalAdNetwork::View& view) {
    const SDL_FRect button = ToFRect(view.closeRect);
    const float side = std::min(button.w, button.h);
    FillFramedRect(renderer, button, side * 0.25f, std::max(2.f, side * 0.08f), kOutline,
                   view.rewardEarned ? kEarned : kCloseFace);
    // The inset keeps both strokes of the cross inside the frame: a 40-pixel button has them run
    // from 12 to 28, 4.8 thick.
    const float inset = side * 0.3f, stroke = std::max(2.f, side * 0.12f);
    const float x0 = button.x + inset, y0 = button.y + inset;
    const float x1 = button.x + button.w - inset, y1 = button.y + button.h - inset;
    DrawStroke(renderer, {x0, y0}, {x1, y1}, stroke, kOutline);
    DrawStroke(renderer, {x1, y0}, {x0, y1}, stroke, kOutline);
}

void DrawVideo(SDL_Renderer* renderer, TextCache& texts, const desktop::LocalAdNetwork::View& view, int width,
               int height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    FillRoundedRect(renderer, {0, 0, w, h}, 0, kVideoBackdrop);

    // The "video": a card in the middle, the title on it and the countdown in a dark strip below.
    const float cardW = w * 0.84f, cardH = std::min(h * 0.34f, cardW * 0.75f);
    // Centred across, with its middle at 45% of the height. In a 400 x 800 window the card is 336
    // wide and min(272, 252) = 252 high, so its top is at 234.
    const SDL_FRect card{(w - cardW) / 2, h * 0.45f - cardH / 2, cardW, cardH};
    FillFramedRect(renderer, card, cardW * 0.06f, std::max(3.f, cardW * 0.012f), kOutline, kCard);
    const float pad = cardW * 0.07f;
    const SDL_FRect title{card.x + pad, card.y + pad, card.w - 2 * pad, card.h * 0.4f};
    DrawTextIn(renderer, texts, view.videoTitle, TextSize(cardW / 17), engine::TextAlign::Center, title,
               kOutline);
    // Starts at 52% of the card, below the title: with a 336 x 252 card the title ends about 124
    // down and this strip runs from 131 to 207.
    const SDL_FRect status{card.x + pad, card.y + card.h * 0.52f, card.w - 2 * pad, card.h * 0.3f};
    FillRoundedRect(renderer, status, status.h / 3, kOutline);
    DrawTextIn(renderer, texts, view.videoStatus, TextSize(status.h * 0.4f), engine::TextAlign::Center,
               status, view.rewardEarned ? kEarned : kCounting);

    // Drawn last, since the backdrop fills the whole window and would cover it.
    DrawClose(renderer, view);
}

} // namespace

void DrawAdOverlay(SDL_Renderer* renderer, TextCache& texts, const desktop::LocalAdNetwork::View& view,
                   int width, int height) {
    // The banner goes first, so a video shown at the same time covers it.
    if (view.banner)
        DrawBanner(renderer, texts, view);
    if (view.video)
        DrawVideo(renderer, texts, view, width, height);
}

} // namespace sdl
