/*
 * Looks a texture and its flip up in a list and, on a miss, draws the flipped picture once into a
 * target texture that is kept. Sources are known by address alone, so the list must be cleared
 * before a destroyed source's address can come back as another picture.
 */
#include "backends/sdl/MirroredTextures.h"

#include "backends/sdl/PlainCopy.h"

namespace sdl {

SDL_Texture* MirroredTextures::Get(SDL_Texture* texture, int flip) {
    for (const Entry& entry : entries_)
        if (entry.source == texture && entry.flip == flip)
            return entry.mirrored;
    if (failed_ || !SDL_RenderTargetSupported(renderer_))
        return nullptr;
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    SDL_Texture* mirrored =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!mirrored) {
        // One failed creation ends all further tries; copies made earlier are still found above.
        failed_ = true;
        return nullptr;
    }
    PlainCopy(renderer_, texture, nullptr, mirrored, flip);
    entries_.push_back({texture, flip, mirrored});
    return mirrored;
}

bool MirroredTextures::MadeFrom(const SDL_Texture* texture) const {
    for (const Entry& entry : entries_)
        if (entry.source == texture)
            return true;
    return false;
}

void MirroredTextures::Clear() {
    for (const Entry& entry : entries_)
        SDL_DestroyTexture(entry.mirrored);
    entries_.clear();
}

} // namespace sdl
