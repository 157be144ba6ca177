#include "backends/sdl/MirroredTextures.h"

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
        failed_ = true;
        return nullptr;
    }
    // Made in the middle of a frame: the target and its clipping are put back as they were.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_SetRenderTarget(renderer_, mirrored);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyEx(renderer_, texture, nullptr, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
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
