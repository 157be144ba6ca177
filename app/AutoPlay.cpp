/*
 * Presses an arrow key for the current plank on each sixth frame and releases it on the next,
 * leaving the side to the chooser.
 */
#include "app/AutoPlay.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include "engine/Engine.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/RandomPlank.h"

namespace app {

namespace {
void PushKey(SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&event);
}
} // namespace

void AutoPlay::Step(engine::Engine& engine) {
    // Release comes before the checks below, so a key does not stay down when the screen changes:
    // pressed in frame 6, it is let go in frame 7.
    if (held_ != SDL_SCANCODE_UNKNOWN) {
        PushKey(held_, false);
        held_ = SDL_SCANCODE_UNKNOWN;
    }
    if (++frame_ % FramesPerStrike != 0)
        return;
    auto* controller = engine.FindInstance<Tessarin::GameGUIController>();
    if (!controller || !controller->bCanHit || !controller->m_CurrentPlank)
        return;
    const Tessarin::RandomPlank& plank = *controller->m_CurrentPlank;
    held_ = woodHalf_.StrikeRight(plank) ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
    PushKey(held_, true);
}

} // namespace app
