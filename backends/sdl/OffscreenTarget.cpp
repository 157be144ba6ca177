/*
 * Owns a surface in memory and the software renderer drawing into it, and hands out or saves the
 * pixels after flushing what the renderer has queued.
 */
#include "backends/sdl/OffscreenTarget.h"

#include <stdexcept>

#include "backends/sdl/SdlImageLibrary.h"

namespace sdl {

OffscreenTarget::OffscreenTarget(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_)
        throw std::runtime_error(std::string("no surface of ") + std::to_string(width) + "x" +
                                 std::to_string(height) + ": " + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // The destructor does not run when the constructor throws, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
    }
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first, as it draws into the surface.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

SDL_Surface* OffscreenTarget::Surface() {
    // The renderer queues its drawing; presenting writes it into the surface.
    SDL_RenderPresent(renderer_);
    return surface_;
}

bool OffscreenTarget::SavePng(const std::filesystem::path& file, std::string& error) {
    const SdlImageLibrary& image = SdlImage();
    if (!image.error.empty()) {
        error = image.error;
        return false;
    }
    // Surface() flushes the queue, so the file holds everything drawn up to this call.
    if (image.savePng(Surface(), file.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace sdl
