#include "backends/sdl/TurnedTextures.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr float kDegreesPerStep = 360.f / TurnedTextures::Steps;
constexpr int kRowWidth = 8; // cells' width a row of the texture: Steps in about a square

} // namespace

bool TurnedTextures::Get(SDL_Texture* texture, float angle, Turn& turn) {
    for (const Entry& entry : entries_) {
        if (entry.source != texture)
            continue;
        if (!entry.turns)
            return false;
        int step = static_cast<int>(std::lround(angle / kDegreesPerStep)) % Steps;
        if (step < 0)
            step += Steps;
        const auto i = static_cast<size_t>(step);
        turn.texture = entry.turns;
        turn.step = step;
        turn.src = entry.covered[i];
        turn.centreX = entry.centres[i].x;
        turn.centreY = entry.centres[i].y;
        return true;
    }
    if (failed_ || !SDL_RenderTargetSupported(renderer_))
        return false;
    Entry entry;
    entry.source = texture;
    SDL_QueryTexture(texture, nullptr, nullptr, &entry.width, &entry.height);
    entry.pad = static_cast<int>(
                    std::ceil((std::hypot(static_cast<float>(entry.width), static_cast<float>(entry.height)) -
                               static_cast<float>(std::min(entry.width, entry.height))) /
                              2)) +
                1;
    entries_.push_back(std::move(entry));
    return false;
}

void TurnedTextures::Advance() {
    for (Entry& entry : entries_)
        if (!entry.turns && !failed_)
            MakeSome(entry);
}

void TurnedTextures::MakeSome(Entry& entry) {
    const int cellW = entry.width + 2 * entry.pad, cellH = entry.height + 2 * entry.pad;
    if (!entry.cell)
        entry.cell =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, cellW, cellH);
    if (!entry.cell) {
        failed_ = true;
        return;
    }
    // Made between frames' drawing: the target, its clipping and the drawing colour are put back.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &drawBlend);
    SDL_SetRenderTarget(renderer_, entry.cell);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    // Copied, not blended, so each turn holds the picture's own pixels turned, alpha and all.
    SDL_SetTextureColorMod(entry.source, 255, 255, 255);
    SDL_SetTextureAlphaMod(entry.source, 255);
    SDL_SetTextureBlendMode(entry.source, SDL_BLENDMODE_NONE);
    std::vector<Uint32> cell(static_cast<size_t>(cellW) * static_cast<size_t>(cellH));
    bool ok = true;
    for (int n = 0; n < StepsPerFrame && entry.made < Steps && ok; ++n, ++entry.made) {
        SDL_RenderClear(renderer_);
        const SDL_Rect dst{entry.pad, entry.pad, entry.width, entry.height};
        SDL_RenderCopyEx(renderer_, entry.source, nullptr, &dst,
                         static_cast<double>(entry.made) * kDegreesPerStep, nullptr, SDL_FLIP_NONE);
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, cell.data(),
                                  cellW * static_cast<int>(sizeof(Uint32))) == 0;
        int x0 = cellW, y0 = cellH, x1 = 0, y1 = 0;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
                if (cell[static_cast<size_t>(y * cellW + x)] >> 24 != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        SDL_Rect& covered = entry.covered[static_cast<size_t>(entry.made)];
        covered = x0 < x1 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};
        // Grown to the room all turns would take at the turns' mean so far, rather than doubled: a
        // vector's doubling kept up to twice the turns' pixels, and copied them as it went.
        const size_t adding = static_cast<size_t>(covered.w) * static_cast<size_t>(covered.h);
        if (entry.pixels.size() + adding > entry.pixels.capacity())
            entry.pixels.reserve((entry.pixels.size() + adding) * Steps /
                                 static_cast<size_t>(entry.made + 1));
        for (int y = covered.y; y < covered.y + covered.h; ++y)
            entry.pixels.insert(entry.pixels.end(), cell.begin() + y * cellW + covered.x,
                                cell.begin() + y * cellW + covered.x + covered.w);
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    if (!ok || (entry.made == Steps && !Finish(entry)))
        failed_ = true;
}

bool TurnedTextures::Finish(Entry& entry) {
    SDL_DestroyTexture(entry.cell);
    entry.cell = nullptr;
    // The turns side by side, in rows of about kRowWidth cells' width, each as tall as its tallest turn.
    const int cellW = entry.width + 2 * entry.pad, cellH = entry.height + 2 * entry.pad;
    const int rowWidth = kRowWidth * cellW;
    std::array<SDL_Point, Steps> at{};
    int x = 0, y = 0, rowHeight = 0, widest = 1;
    for (size_t i = 0; i < at.size(); ++i) {
        const SDL_Rect& covered = entry.covered[i];
        if (x > 0 && x + covered.w > rowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        at[i] = {x, y};
        x += covered.w;
        rowHeight = std::max(rowHeight, covered.h);
        widest = std::max(widest, x);
    }
    const int height = std::max(1, y + rowHeight);
    // Each turn goes from the pixels kept as it was made straight into its place in the texture, with
    // no packed copy of them all beside both (a third copy at the moment a burst's turns are done); the
    // room between turns is never drawn from.
    entry.turns =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, widest, height);
    if (!entry.turns)
        return false;
    size_t from = 0;
    bool ok = true;
    for (size_t i = 0; i < at.size(); ++i) {
        SDL_Rect& covered = entry.covered[i];
        const SDL_Rect place{at[i].x, at[i].y, covered.w, covered.h};
        if (covered.w > 0 && covered.h > 0)
            ok = ok && SDL_UpdateTexture(entry.turns, &place, &entry.pixels[from],
                                         covered.w * static_cast<int>(sizeof(Uint32))) == 0;
        from += static_cast<size_t>(covered.w) * static_cast<size_t>(covered.h);
        entry.centres[i] = {static_cast<float>(at[i].x - covered.x) + static_cast<float>(cellW) / 2,
                            static_cast<float>(at[i].y - covered.y) + static_cast<float>(cellH) / 2};
        covered.x = at[i].x;
        covered.y = at[i].y;
    }
    entry.pixels = {};
    if (!ok)
        return false;
    SDL_SetTextureBlendMode(entry.turns, SDL_BLENDMODE_BLEND);
    return true;
}

bool TurnedTextures::MadeFrom(const SDL_Texture* texture) const {
    for (const Entry& entry : entries_)
        if (entry.source == texture)
            return true;
    return false;
}

void TurnedTextures::Clear() {
    for (const Entry& entry : entries_)
        for (SDL_Texture* texture : {entry.turns, entry.cell})
            if (texture)
                SDL_DestroyTexture(texture);
    entries_.clear();
}

} // namespace sdl
