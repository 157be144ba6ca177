/*
 * Redirects the renderer to another texture for one unclipped copy, then restores what it saved.
 */
#include "backends/sdl/PlainCopy.h"

namespace sdl {

void PlainCopy(SDL_Renderer* renderer, SDL_Texture* from, const SDL_Rect* src, SDL_Texture* into, int flip) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_SetRenderTarget(renderer, into);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_RenderCopyEx(renderer, from, src, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // The target goes back first: SDL changes the clip rectangle along with the target, so one set
    // before the switch would not hold.
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
}

} // namespace sdl
