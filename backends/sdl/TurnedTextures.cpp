/*
 * Builds a table of turned copies of a picture over several frames and answers lookups from it.
 * The first Get for a texture adds an Entry and returns false; each Advance has MakeSome draw a
 * batch of turns one by one in a scratch cell and read them back, and Keep packs the batch into a
 * row texture. Get answers true once an entry's count reaches Steps. failed_ is shared by all
 * entries: after one failure no more turns are made.
 */
#include "backends/sdl/TurnedTextures.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr float kDegreesPerStep = 360.f / TurnedTextures::Steps;

} // namespace

bool TurnedTextures::Get(SDL_Texture* texture, float angle, Turn& turn) {
    // Entries are matched by address alone, so a new texture at a reused address would get the old
    // picture's turns until Clear is called.
    for (const Entry& entry : entries_) {
        if (entry.source != texture)
            continue;
        if (entry.made < Steps)
            return false;
        // Rounding can reach Steps or go below zero: 358 degrees is step 63.6, rounds to 64 and
        // wraps to 0; -10 degrees rounds to -2 and becomes 62, found in row 62 / 8 = 7.
        int step = static_cast<int>(std::lround(angle / kDegreesPerStep)) % Steps;
        if (step < 0)
            step += Steps;
        const auto i = static_cast<size_t>(step);
        turn.texture = entry.rows[i / StepsPerFrame];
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
    // At some angles the picture spans its whole diagonal, which must fit the cell's shorter side
    // too. A 30 x 40 picture has a diagonal of 50, so pad is (50 - 30) / 2 + 1 = 11 and the cell
    // is 52 x 62.
    entry.pad = static_cast<int>(
                    std::ceil((std::hypot(static_cast<float>(entry.width), static_cast<float>(entry.height)) -
                               static_cast<float>(std::min(entry.width, entry.height))) /
                              2)) +
                1;
    entries_.push_back(std::move(entry));
    return false;
}

void TurnedTextures::Advance() {
    // At 8 of 64 turns a call, a picture is ready after eight calls; several unfinished pictures
    // each make a batch in the same call.
    for (Entry& entry : entries_)
        if (entry.made < Steps && !failed_)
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
    // SDL keeps the clip with the render target, so it is read before the switch to the cell and
    // put back only after the old target is.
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
    const int first = entry.made;
    for (int n = 0; n < StepsPerFrame && entry.made < Steps && ok; ++n, ++entry.made) {
        // Wipes the previous turn, whose pixels would otherwise show around this one and widen its
        // covered box.
        SDL_RenderClear(renderer_);
        const SDL_Rect dst{entry.pad, entry.pad, entry.width, entry.height};
        // A null centre turns the picture about the middle of dst, which is also the middle of the
        // cell; Keep counts on that for the centres.
        SDL_RenderCopyEx(renderer_, entry.source, nullptr, &dst,
                         static_cast<double>(entry.made) * kDegreesPerStep, nullptr, SDL_FLIP_NONE);
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, cell.data(),
                                  cellW * static_cast<int>(sizeof(Uint32))) == 0;
        // The box starts inside out, so a turn with no visible pixel leaves x0 above x1 and gets
        // an empty rectangle. The far edges are exclusive: pixels 3 to 7 give x0 = 3, x1 = 8 and a
        // width of 5.
        int x0 = cellW, y0 = cellH, x1 = 0, y1 = 0;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
                if (cell[static_cast<size_t>(y * cellW + x)] >> 24 != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        SDL_Rect& covered = entry.covered[static_cast<size_t>(entry.made)];
        covered = x0 < x1 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};
        // Appended row by row without gaps, in the order in which Keep walks through them.
        for (int y = covered.y; y < covered.y + covered.h; ++y)
            entry.pixels.insert(entry.pixels.end(), cell.begin() + y * cellW + covered.x,
                                cell.begin() + y * cellW + covered.x + covered.w);
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    if (!ok || !Keep(entry, first))
        failed_ = true;
}

bool TurnedTextures::Keep(Entry& entry, int first) {
    // The frame's turns side by side in a texture of their own, so that only they are held twice as they
    // go in, not all the turns at once as a single texture for them all made at the end held them.
    const int cellW = entry.width + 2 * entry.pad, cellH = entry.height + 2 * entry.pad;
    // The height starts at 1 and the width is raised to 1 below, because SDL creates no texture of
    // size zero, which a batch of wholly transparent turns would ask for.
    int width = 0, height = 1;
    for (int i = first; i < entry.made; ++i) {
        width += entry.covered[static_cast<size_t>(i)].w;
        height = std::max(height, entry.covered[static_cast<size_t>(i)].h);
    }
    // Batches start at multiples of StepsPerFrame, so each has a row of its own: first = 16 gives
    // row 2.
    SDL_Texture*& row = entry.rows[static_cast<size_t>(first / StepsPerFrame)];
    row = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, std::max(1, width),
                            height);
    if (!row)
        return false;
    size_t from = 0;
    bool ok = true;
    for (int i = first, x = 0; i < entry.made; ++i) {
        SDL_Rect& covered = entry.covered[static_cast<size_t>(i)];
        const SDL_Rect place{x, 0, covered.w, covered.h};
        // An empty turn has no pixels, and from may already stand at the end of the vector.
        if (covered.w > 0 && covered.h > 0)
            ok = ok && SDL_UpdateTexture(row, &place, &entry.pixels[from],
                                         covered.w * static_cast<int>(sizeof(Uint32))) == 0;
        from += static_cast<size_t>(covered.w) * static_cast<size_t>(covered.h);
        // Worked out before covered changes from cell to row coordinates. With cellW 52, covered.x
        // 11 and x 10 the centre is at 10 - 11 + 26 = 25, which is 15 pixels into the turn's
        // slice, just as in the cell.
        entry.centres[static_cast<size_t>(i)] = {
            static_cast<float>(x - covered.x) + static_cast<float>(cellW) / 2,
            static_cast<float>(-covered.y) + static_cast<float>(cellH) / 2};
        covered.x = x;
        covered.y = 0;
        x += covered.w;
    }
    entry.pixels.clear();
    SDL_SetTextureBlendMode(row, SDL_BLENDMODE_BLEND);
    if (entry.made == Steps) {
        SDL_DestroyTexture(entry.cell);
        entry.cell = nullptr;
        entry.pixels = {};
    }
    return ok;
}

bool TurnedTextures::MadeFrom(const SDL_Texture* texture) const {
    for (const Entry& entry : entries_)
        if (entry.source == texture)
            return true;
    return false;
}

// Unfinished entries are freed too, with null for the rows not yet made. failed_ is left as it is,
// so clearing does not restart the making of turns after a failure. The destructor calls this, so
// the renderer must still exist then.
void TurnedTextures::Clear() {
    for (const Entry& entry : entries_) {
        for (SDL_Texture* row : entry.rows)
            if (row)
                SDL_DestroyTexture(row);
        if (entry.cell)
            SDL_DestroyTexture(entry.cell);
    }
    entries_.clear();
}

} // namespace sdl
