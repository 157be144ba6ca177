/*
 * Folds window events into three flags and reports the pause state only when it flips: losing
 * focus and then being minimised gives true once, and a restore alone reports nothing until focus
 * returns and gives false.
 */
#include "backends/sdl/WindowState.h"

namespace sdl {

std::optional<bool> WindowState::Handle(const SDL_WindowEvent& event) {
    bool before = Paused();
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        hidden_ = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
        hidden_ = false;
        break;
    default:
        break;
    }
    if (Paused() == before)
        return std::nullopt;
    return Paused();
}

} // namespace sdl
