#pragma once
#include <SDL2/SDL_render.h>

#include <cstddef>
#include <vector>

namespace sdl {

// Pictures drawn turned at a size other than their own, under SDL's software renderer: its turned copy
// first scales the picture into a new surface at every draw. A copy of the picture at the drawn size,
// made once by the renderer's own scaled copy into a texture, is those very pixels, so a turned copy
// from it turns and blends what the scaled surface would have held, and skips the scaling. Kept while
// they hold no more than MaxPixels together (a pulsing icon settles on a few sizes); past that the
// caller draws from the picture itself.
class ScaledTextures {
public:
    explicit ScaledTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledTextures() { Clear(); }
    ScaledTextures(const ScaledTextures&) = delete;
    ScaledTextures& operator=(const ScaledTextures&) = delete;

    // The part src of texture at width x height, the whole of the texture returned; null when there is
    // no room left or the renderer cannot draw into a texture.
    SDL_Texture* Get(SDL_Texture* texture, const SDL_Rect& src, int width, int height);
    // Forgets them all, when a texture they were made from may be gone.
    void Clear();
    // Whether a copy of texture is held.
    bool MadeFrom(const SDL_Texture* texture) const;

    static constexpr std::size_t MaxPixels = 64 * 1024;

private:
    struct Entry {
        SDL_Texture* source;
        SDL_Rect src;
        int width, height;
        SDL_Texture* scaled;
    };
    SDL_Renderer* renderer_;
    std::vector<Entry> entries_;
    std::size_t pixels_ = 0;
    bool failed_ = false;
};

} // namespace sdl
