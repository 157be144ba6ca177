#pragma once
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_surface.h>

#include <filesystem>
#include <string>

namespace sdl {

// SDL's software renderer drawing into a surface in memory: pictures of the game with no window and
// no display.
class OffscreenTarget {
public:
    // Throws std::runtime_error with SDL's reason.
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    SDL_Renderer* Renderer() const { return renderer_; }
    // The drawn pixels (ARGB8888), once what was drawn has been flushed.
    SDL_Surface* Surface();
    int Width() const { return surface_->w; }
    int Height() const { return surface_->h; }
    // Writes what was drawn; false with the reason when it cannot.
    bool SavePng(const std::filesystem::path& file, std::string& error);

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace sdl
