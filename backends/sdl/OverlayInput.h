#pragma once
// The player's input to what the desktop services draw over the game, before the game gets it. Every
// pointer press goes to the adverts first (a video takes them all, a banner those on it), then to an
// open services screen (a tap closes it); a press taken so is taken with its release. While a video
// covers the window no key or button press reaches the game; Escape (or a gamepad's Start or Back)
// closes an open services screen. Releases of what the game saw pressed always reach it, so nothing
// stays held.
#include <SDL2/SDL_events.h>

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

#include "backends/sdl/InputMapper.h"

namespace sdl {

class OverlayInput {
public:
    struct Overlays {
        std::function<bool(float x, float y)> tap; // a press at window pixels: true when an advert took it
        std::function<bool()> coversWindow;        // a video is on screen
        std::function<bool()> closeScreen;         // the close input: true when a screen was open
    };

    explicit OverlayInput(Overlays overlays) : overlays_(std::move(overlays)) {}

    // True when an overlay takes the event: the game must not get it. Positions are read through the
    // mapper, which knows the window's size.
    bool Take(const SDL_Event& event, const InputMapper& mapper);

private:
    static constexpr size_t kFingers = 10;
    bool TakePointer(const InputMapper::PointerChange& pointer);
    bool Forget(const InputMapper::PointerChange& pointer);
    bool TakePress(bool escape);

    Overlays overlays_;
    bool mouseTaken_ = false;
    std::array<SDL_FingerID, kFingers> fingersTaken_{};
    size_t fingerCount_ = 0;
};

} // namespace sdl
