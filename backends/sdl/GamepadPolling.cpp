/*
 * Turns off SDL's automatic joystick updates and runs them itself, at a rate that depends on
 * whether a pad is open.
 */
#include "backends/sdl/GamepadPolling.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_hints.h>

namespace sdl {

GamepadPolling::GamepadPolling() {
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
}

GamepadPolling::~GamepadPolling() {
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
}

void GamepadPolling::BeforeEvents(double now, bool padOpen) {
    if (Due(now, padOpen))
        SDL_GameControllerUpdate();
}

bool GamepadPolling::Due(double now, bool padOpen) {
    // A negative lastLook_ means no look yet, so the first call is due.
    if (!padOpen && lastLook_ >= 0 && now - lastLook_ < LookEvery)
        return false;
    lastLook_ = now;
    return true;
}

} // namespace sdl
