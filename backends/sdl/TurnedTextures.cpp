#include "backends/sdl/TurnedTextures.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr float kDegreesPerStep = 360.f / TurnedTextures::Steps;
constexpr int kRowWidth = 8; // turns a row of the texture, about: Steps in a square

// What the target's pixels in rect (ARGB8888) cover, relative to rect; empty when nothing.
SDL_Rect Covered(SDL_Renderer* renderer, const SDL_Rect& rect, std::vector<Uint32>& pixels) {
    pixels.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             rect.w * static_cast<int>(sizeof(Uint32))) != 0)
        return {0, 0, rect.w, rect.h};
    int x0 = rect.w, y0 = rect.h, x1 = 0, y1 = 0;
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x)
            if (pixels[static_cast<size_t>(y * rect.w + x)] >> 24 != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    return x0 < x1 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};
}

} // namespace

bool TurnedTextures::Get(SDL_Texture* texture, float angle, Turn& turn) {
    const Entry* entry = nullptr;
    for (const Entry& e : entries_)
        if (e.source == texture)
            entry = &e;
    if (!entry)
        entry = Make(texture);
    if (!entry)
        return false;
    int step = static_cast<int>(std::lround(angle / kDegreesPerStep)) % Steps;
    if (step < 0)
        step += Steps;
    turn.texture = entry->turns;
    turn.step = step;
    turn.src = entry->covered[static_cast<size_t>(step)];
    turn.centreX = entry->centres[static_cast<size_t>(step)].x;
    turn.centreY = entry->centres[static_cast<size_t>(step)].y;
    return true;
}

const TurnedTextures::Entry* TurnedTextures::Make(SDL_Texture* texture) {
    if (failed_ || !SDL_RenderTargetSupported(renderer_))
        return nullptr;
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    // A cell with room for the picture's corners at any turn, the picture in its middle.
    const int pad =
        static_cast<int>(std::ceil((std::hypot(static_cast<float>(width), static_cast<float>(height)) -
                                    static_cast<float>(std::min(width, height))) /
                                   2)) +
        1;
    const SDL_Rect cell{0, 0, width + 2 * pad, height + 2 * pad};
    const SDL_Rect inCell{pad, pad, width, height};
    SDL_Texture* scratch =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, cell.w, cell.h);
    if (!scratch) {
        failed_ = true;
        return nullptr;
    }
    // Made in the middle of a frame: the target, its clipping and the drawing colour are put back.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &drawBlend);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    // Copied, not blended, so each turn holds the picture's own pixels turned, alpha and all.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    auto turnInto = [&](const SDL_Rect& dst, int step) {
        SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, static_cast<double>(step) * kDegreesPerStep,
                         nullptr, SDL_FLIP_NONE);
    };

    // First what each turn covers, in a cell of its own; then the turns side by side, rows of about
    // kRowWidth cells' width, each as tall as its tallest turn.
    Entry entry{texture, nullptr, {}, {}};
    std::array<SDL_Point, Steps> cellAt{};
    std::vector<Uint32> pixels;
    SDL_SetRenderTarget(renderer_, scratch);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const int rowWidth = kRowWidth * cell.w;
    int x = 0, y = 0, rowHeight = 0, widest = 1;
    for (int step = 0; step < Steps; ++step) {
        SDL_RenderClear(renderer_);
        turnInto(inCell, step);
        const SDL_Rect covered = Covered(renderer_, cell, pixels);
        if (x > 0 && x + covered.w > rowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        const auto i = static_cast<size_t>(step);
        entry.covered[i] = {x, y, covered.w, covered.h};
        cellAt[i] = {x - covered.x, y - covered.y};
        entry.centres[i] = {static_cast<float>(cellAt[i].x) + static_cast<float>(cell.w) / 2,
                            static_cast<float>(cellAt[i].y) + static_cast<float>(cell.h) / 2};
        x += covered.w;
        rowHeight = std::max(rowHeight, covered.h);
        widest = std::max(widest, x);
    }
    SDL_DestroyTexture(scratch);
    entry.turns = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, widest,
                                    std::max(1, y + rowHeight));
    if (entry.turns) {
        SDL_SetRenderTarget(renderer_, entry.turns);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        // Each turn clipped to what it covers: the empty corners of its cell are its neighbours' room.
        for (int step = 0; step < Steps; ++step) {
            const auto i = static_cast<size_t>(step);
            if (entry.covered[i].w == 0)
                continue;
            SDL_RenderSetClipRect(renderer_, &entry.covered[i]);
            turnInto({cellAt[i].x + pad, cellAt[i].y + pad, width, height}, step);
        }
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    if (!entry.turns) {
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.turns, SDL_BLENDMODE_BLEND);
    entries_.push_back(entry);
    return &entries_.back();
}

void TurnedTextures::Clear() {
    for (const Entry& entry : entries_)
        SDL_DestroyTexture(entry.turns);
    entries_.clear();
}

} // namespace sdl
