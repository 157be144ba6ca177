/*
 * Starts SDL, then SDL_ttf, noting each success in a flag so that the destructor shuts down only
 * what started.
 */
#include "backends/sdl/SdlLibraries.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <optional>

#include "backends/sdl/EmptyComposeTable.h"
#include "backends/sdl/VideoDrivers.h"

namespace sdl {

namespace {

int StartSdl(Uint32 subsystems) {
    // Declared out here so that it outlives the if and is still there while SDL_Init runs.
    std::optional<EmptyComposeTable> noCompose;
    if (subsystems & SDL_INIT_VIDEO) {
        SkipUnreachableWayland();
        noCompose.emplace();
    }
    return SDL_Init(subsystems);
}

} // namespace

SdlLibraries::SdlLibraries(Uint32 subsystems) {
    if (StartSdl(subsystems) != 0) {
        error_ = SDL_GetError();
        return;
    }
    sdl_ = true;
    if (TTF_Init() != 0) {
        error_ = TTF_GetError();
        return;
    }
    ttf_ = true;
}

void SdlLibraries::StartGamepads() {
    if (!sdl_ || gamepads_)
        return;
    // Set before the start and whatever it returns: a failed start is not tried again, and error_
    // is left alone.
    gamepads_ = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlLibraries::~SdlLibraries() {
    if (ttf_)
        TTF_Quit();
    if (sdl_)
        SDL_Quit();
}

} // namespace sdl
