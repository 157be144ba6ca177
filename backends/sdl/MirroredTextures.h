#pragma once
#include <SDL2/SDL_render.h>

#include <vector>

namespace sdl {

// Pictures drawn mirrored and not turned (a plank's right half) as textures of their own, each made once
// by drawing the picture flipped into a texture: SDL's software renderer would otherwise copy, flip and
// free a surface for every flipped draw, every frame.
class MirroredTextures {
public:
    explicit MirroredTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~MirroredTextures() { Clear(); }
    MirroredTextures(const MirroredTextures&) = delete;
    MirroredTextures& operator=(const MirroredTextures&) = delete;

    // texture flipped by flip (SDL_FLIP_HORIZONTAL and/or SDL_FLIP_VERTICAL), the same size; null when
    // the renderer cannot draw into a texture (the caller flips as it draws).
    SDL_Texture* Get(SDL_Texture* texture, int flip);
    // Forgets them all, when a texture they were made from may be gone.
    void Clear();
    // Whether a copy of texture is held.
    bool MadeFrom(const SDL_Texture* texture) const;

private:
    struct Entry {
        SDL_Texture* source;
        int flip;
        SDL_Texture* mirrored;
    };
    SDL_Renderer* renderer_;
    std::vector<Entry> entries_;
    bool failed_ = false;
};

} // namespace sdl
