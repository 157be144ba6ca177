#pragma once
#include <SDL2/SDL_stdinc.h>

#include <string>

namespace sdl {

// SDL with the subsystems asked for and SDL_ttf, for one run; shut down in reverse when it goes
// (SDL_image is loaded when first needed: SdlImageLibrary). Gamepads are optional, and started apart: SDL
// reads its table of controllers and looks through the input devices (about 1.5 ms), which a window does once
// its first frame is on screen. A failure there leaves the rest working. Video starts without Xlib's
// compose table (EmptyComposeTable), so make one before any other thread starts.
class SdlLibraries {
public:
    explicit SdlLibraries(Uint32 subsystems);
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

    bool Ok() const { return error_.empty(); }
    // Why not, as SDL put it.
    const std::string& Error() const { return error_; }
    // Starts SDL's gamepads unless that was done already.
    void StartGamepads();

private:
    bool sdl_ = false, ttf_ = false, gamepads_ = false;
    std::string error_;
};

} // namespace sdl
