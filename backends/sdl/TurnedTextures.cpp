#include "backends/sdl/TurnedTextures.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr int kColumns = 8; // cells a row: Steps in a square
constexpr float kDegreesPerStep = 360.f / TurnedTextures::Steps;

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
    const float turns = angle / kDegreesPerStep;
    int step = static_cast<int>(std::lround(turns)) % Steps;
    if (step < 0)
        step += Steps;
    const int cellW = entry->width + 2 * entry->pad, cellH = entry->height + 2 * entry->pad;
    turn.texture = entry->turns;
    turn.step = step;
    turn.centreX = static_cast<float>(step % kColumns * cellW) + static_cast<float>(cellW) / 2;
    turn.centreY = static_cast<float>(step / kColumns * cellH) + static_cast<float>(cellH) / 2;
    turn.src = entry->covered[static_cast<size_t>(step)];
    return true;
}

const TurnedTextures::Entry* TurnedTextures::Make(SDL_Texture* texture) {
    if (failed_ || !SDL_RenderTargetSupported(renderer_))
        return nullptr;
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    const int pad =
        static_cast<int>(std::ceil((std::hypot(static_cast<float>(width), static_cast<float>(height)) -
                                    static_cast<float>(std::min(width, height))) /
                                   2)) +
        1;
    const int cellW = width + 2 * pad, cellH = height + 2 * pad;
    SDL_Texture* turns = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           kColumns * cellW, (Steps + kColumns - 1) / kColumns * cellH);
    if (!turns) {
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
    SDL_SetRenderTarget(renderer_, turns);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied, not blended, so each cell holds the picture's own pixels turned, alpha and all.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    Entry entry{texture, turns, width, height, pad, {}};
    std::vector<Uint32> cell(static_cast<size_t>(cellW) * static_cast<size_t>(cellH));
    for (int step = 0; step < Steps; ++step) {
        const int cellX = step % kColumns * cellW, cellY = step / kColumns * cellH;
        const SDL_Rect dst{cellX + pad, cellY + pad, width, height};
        SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, static_cast<double>(step) * kDegreesPerStep,
                         nullptr, SDL_FLIP_NONE);
        // What the turn covers, read back once.
        SDL_Rect& covered = entry.covered[static_cast<size_t>(step)];
        const SDL_Rect whole{cellX, cellY, cellW, cellH};
        if (SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_ARGB8888, cell.data(),
                                 cellW * static_cast<int>(sizeof(Uint32))) != 0) {
            covered = whole;
            continue;
        }
        int x0 = cellW, y0 = cellH, x1 = 0, y1 = 0;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
                if (cell[static_cast<size_t>(y * cellW + x)] >> 24 != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        covered = x0 < x1 ? SDL_Rect{cellX + x0, cellY + y0, x1 - x0, y1 - y0} : SDL_Rect{cellX, cellY, 0, 0};
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    SDL_SetTextureBlendMode(turns, SDL_BLENDMODE_BLEND);
    entries_.push_back(entry);
    return &entries_.back();
}

void TurnedTextures::Clear() {
    for (const Entry& entry : entries_)
        SDL_DestroyTexture(entry.turns);
    entries_.clear();
}

} // namespace sdl
