/*
 * Keeps pictures already scaled to their drawn size as target textures, made on the first request
 * and shared by later ones alike. Entries are matched by the source's address, so Clear must run
 * before a freed texture's address can be reused.
 */
#include "backends/sdl/ScaledTextures.h"

#include "backends/sdl/PlainCopy.h"

namespace sdl {

SDL_Texture* ScaledTextures::Get(SDL_Texture* texture, const SDL_Rect& src, int width, int height) {
    for (const Entry& entry : entries_)
        if (entry.source == texture && entry.width == width && entry.height == height &&
            SDL_RectEquals(&entry.src, &src))
            return entry.scaled;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The limit is 65536 pixels: one 256 x 256 copy fills it, and further sizes get null until
    // Clear.
    if (failed_ || width <= 0 || height <= 0 || pixels_ + pixels > MaxPixels ||
        !SDL_RenderTargetSupported(renderer_))
        return nullptr;
    SDL_Texture* scaled =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scaled) {
        // Clear does not reset this, so after one failure only copies still held are served.
        failed_ = true;
        return nullptr;
    }
    // The turn reads the picture's scaling mode (smoothed or not) from the texture it turns.
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &mode);
    SDL_SetTextureScaleMode(scaled, mode);
    // The plain scaled copy the turned copy makes.
    PlainCopy(renderer_, texture, &src, scaled, SDL_FLIP_NONE);
    entries_.push_back({texture, src, width, height, scaled});
    pixels_ += pixels;
    return scaled;
}

bool ScaledTextures::MadeFrom(const SDL_Texture* texture) const {
    for (const Entry& entry : entries_)
        if (entry.source == texture)
            return true;
    return false;
}

void ScaledTextures::Clear() {
    for (const Entry& entry : entries_)
        SDL_DestroyTexture(entry.scaled);
    entries_.clear();
    pixels_ = 0;
}

} // namespace sdl
