#pragma once
#include <SDL2/SDL_events.h>

#include <optional>

namespace sdl {

// Follows the window's focus and visibility. The game is told it went to the background while the
// window has lost focus or is minimised or hidden (as a phone app is when the player leaves it), and
// nothing is drawn while it is minimised or hidden. A new window counts as focused and visible.
class WindowState {
public:
    // The game's new pause state, when this event changed it.
    std::optional<bool> Handle(const SDL_WindowEvent& event);

    bool Paused() const { return !focused_ || minimised_ || hidden_; }
    bool Visible() const { return !minimised_ && !hidden_; }

private:
    bool focused_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
};

} // namespace sdl
