#pragma once
// A stand-in player for measuring the game in a window while it plays.
#include <SDL2/SDL_scancode.h>

#include "app/WoodHalfChooser.h"

namespace engine {
class Engine;
}

namespace app {

// Strikes a wood half of the lowest plank ten times a second, as a quick player would, by putting the
// arrow key's press and release into SDL's event queue, where the keyboard's own go: the strike takes
// the whole path of a real one. Outside the play screen, and while strikes are refused, it waits.
class AutoPlay {
public:
    // Once a frame, before the frame's events are read.
    void Step(engine::Engine& engine);

    static constexpr int FramesPerStrike = 6;

private:
    int frame_ = 0;
    SDL_Scancode held_ = SDL_SCANCODE_UNKNOWN; // released in the frame after its press
    WoodHalfChooser woodHalf_;
};

} // namespace app
