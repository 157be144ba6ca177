/*
 * Sorts SDL events between the overlays and the game: pointer events go through TakePointer, key
 * and gamepad presses through TakePress, and other types are left to the game. Taken presses are
 * remembered between calls, so presses and releases must pass through Take in the order they came.
 */
#include "backends/sdl/OverlayInput.h"

#include <algorithm>
#include <utility>

namespace sdl {

bool OverlayInput::Take(const SDL_Event& event, const InputMapper& mapper) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        if (auto pointer = mapper.PointerOf(event))
            return TakePointer(*pointer);
        return false;
    case SDL_KEYDOWN:
        // A repeat from a held key does not count as Escape, yet TakePress still swallows it under
        // a video.
        return TakePress(!event.key.repeat && (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                               event.key.keysym.scancode == SDL_SCANCODE_AC_BACK));
    case SDL_CONTROLLERBUTTONDOWN:
        return TakePress(event.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
                         event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK);
    default:
        return false;
    }
}

bool OverlayInput::TakePress(bool escape) {
    // Asked first, so Escape during a video leaves a screen beneath it open.
    if (overlays_.coversWindow && overlays_.coversWindow())
        return true;
    return escape && overlays_.closeScreen && overlays_.closeScreen();
}

// Forgets that the pointer's press was taken; true when it was.
bool OverlayInput::Forget(const InputMapper::PointerChange& pointer) {
    if (pointer.mouse)
        return std::exchange(mouseTaken_, false);
    // Only the first fingerCount_ slots are live. The last one fills the gap: with 5, 7, 9 held,
    // forgetting 5 leaves 9, 7.
    const auto end = fingersTaken_.begin() + static_cast<std::ptrdiff_t>(fingerCount_);
    auto it = std::find(fingersTaken_.begin(), end, pointer.finger);
    if (it == end)
        return false;
    *it = fingersTaken_[--fingerCount_];
    return true;
}

bool OverlayInput::TakePointer(const InputMapper::PointerChange& pointer) {
    // A press also forgets an earlier one whose release never came (the window lost focus in between).
    const bool pressTaken = Forget(pointer);
    // A release follows its own press, whatever overlays have opened or closed since.
    if (!pointer.down)
        return pressTaken;
    const bool taken = (overlays_.tap && overlays_.tap(pointer.x, pointer.y)) ||
                       (overlays_.closeScreen && overlays_.closeScreen());
    if (!taken)
        return false;
    if (pointer.mouse)
        mouseTaken_ = true;
    else if (fingerCount_ < kFingers)
        fingersTaken_[fingerCount_++] = pointer.finger;
    return true;
}

} // namespace sdl
