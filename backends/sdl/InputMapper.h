#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <optional>

#include "engine/Input.h"

namespace sdl {

// Turns SDL's input events into the engine's: the left mouse button and touch fingers become pointers
// (a pointer that goes down while none is held is the primary pointer 0; one that goes down while
// another is held takes the lowest free id above 0, so a second finger never becomes the primary one,
// not even after the first lifts), SDL's mouse events
// copied from touches are dropped (the finger already counted), keys Left/Right/A/D/Escape (A and D by
// their place on the keyboard), and gamepads, opened as they are plugged in: d-pad, shoulders and face
// buttons strike left (d-pad left, left shoulder, X, Y) or right (d-pad right, right shoulder, B, A),
// Start and Back are Escape. A key held by several devices goes up when the last lets go.
class InputMapper {
public:
    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // The window's size in points and its drawable size in pixels (they differ on high-DPI screens):
    // pointer positions are given to the engine in pixels.
    void SetWindowSize(int pointsWide, int pointsHigh, int pixelsWide, int pixelsHigh);
    // The rows above the game's view (a banner strip): the engine gets pointer positions in the view,
    // whose size the window gives it as the screen's.
    void SetViewTop(int rows) { viewTop_ = rows; }

    // A press or release of a pointer, in window pixels; none for every other event,
    // for SDL's mouse copies of touches and for buttons other than the left one.
    struct PointerChange {
        bool down = false;
        bool mouse = false;
        SDL_FingerID finger = 0;
        float x = 0, y = 0;
    };
    std::optional<PointerChange> PointerOf(const SDL_Event& event) const;

    // Queues what the event means for the game; false when it is no input event.
    bool Handle(const SDL_Event& event, engine::Input& input);
    // Lets go of every key and pointer held (the window lost focus: their releases would never come).
    void ReleaseAll(engine::Input& input);

    int OpenGamepads() const;

private:
    static constexpr size_t kPointers = 10;
    static constexpr size_t kGamepads = 8;
    struct Pointer {
        bool used = false;
        bool mouse = false;
        SDL_FingerID finger = 0;
        float x = 0, y = 0;
    };
    struct Gamepad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        uint32_t held = 0; // SDL_GameControllerButton bits of mapped buttons that are down
    };

    void PointerDown(engine::Input& input, bool mouse, SDL_FingerID finger, float x, float y);
    void PointerUp(engine::Input& input, bool mouse, SDL_FingerID finger, float x, float y);
    void Key(engine::Input& input, engine::Key key, bool down);
    void GamepadButton(engine::Input& input, SDL_JoystickID id, uint8_t button, bool down);
    void GamepadAdded(int deviceIndex);
    void GamepadRemoved(engine::Input& input, SDL_JoystickID id);
    static std::optional<engine::Key> KeyOf(SDL_Scancode scancode);
    static std::optional<engine::Key> KeyOf(uint8_t gamepadButton);

    float pixelsPerPointX_ = 1, pixelsPerPointY_ = 1;
    int pixelsWide_ = 1, pixelsHigh_ = 1;
    int viewTop_ = 0;
    std::array<Pointer, kPointers> pointers_{};
    std::array<int, static_cast<size_t>(engine::Key::Count)> held_{};
    std::array<bool, static_cast<size_t>(engine::Key::Count)> keyboardHeld_{};
    std::array<Gamepad, kGamepads> gamepads_{};
};

} // namespace sdl
