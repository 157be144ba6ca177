/*
 * Sorts SDL events by type in Handle and queues what they mean on the engine's input. Pointers go
 * through PointerOf into a table of slots, where the slot's index is the engine's pointer id.
 * Keyboard keys and gamepad buttons meet in Key, which counts what holds each engine key. That
 * count is right only while presses and releases stay paired, so the keyboard and each pad
 * remember what they hold and drop repeats before Key sees them. The window's size and view top
 * must be set before a pointer event is handled, since positions are converted on arrival.
 */
#include "backends/sdl/InputMapper.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace sdl {

using Kind = engine::Input::PointerEvent::Kind;

// The mapper owns its open controllers, so it must be destroyed before SDL's controller subsystem
// shuts down.
InputMapper::~InputMapper() {
    for (auto& pad : gamepads_)
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
}

void InputMapper::SetWindowSize(int pointsWide, int pointsHigh, int pixelsWide, int pixelsHigh) {
    // Sizes are kept at 1 or more, so a window reported as 0 points wide causes no division by
    // zero. A window 800 points and 1600 pixels wide gives 2 pixels per point.
    pixelsWide_ = std::max(1, pixelsWide);
    pixelsHigh_ = std::max(1, pixelsHigh);
    pixelsPerPointX_ = static_cast<float>(pixelsWide_) / static_cast<float>(std::max(1, pointsWide));
    pixelsPerPointY_ = static_cast<float>(pixelsHigh_) / static_cast<float>(std::max(1, pointsHigh));
}

int InputMapper::OpenGamepads() const {
    return static_cast<int>(std::count_if(gamepads_.begin(), gamepads_.end(),
                                          [](const Gamepad& g) { return g.controller != nullptr; }));
}

std::optional<engine::Key> InputMapper::KeyOf(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LEFT:
        return engine::Key::Left;
    case SDL_SCANCODE_RIGHT:
        return engine::Key::Right;
    case SDL_SCANCODE_A:
        return engine::Key::A;
    case SDL_SCANCODE_D:
        return engine::Key::D;
    case SDL_SCANCODE_ESCAPE:
        return engine::Key::Escape;
    default:
        return std::nullopt;
    }
}

std::optional<engine::Key> InputMapper::KeyOf(uint8_t gamepadButton) {
    switch (gamepadButton) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
        return engine::Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_A:
        return engine::Key::Right;
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK:
        return engine::Key::Escape;
    default:
        return std::nullopt;
    }
}

std::optional<InputMapper::PointerChange> InputMapper::PointerOf(const SDL_Event& event) const {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A touch already arrives as a finger; SDL's mouse copy of it would be a second press.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        return PointerChange{event.type == SDL_MOUSEBUTTONDOWN, true, 0,
                             static_cast<float>(event.button.x) * pixelsPerPointX_,
                             static_cast<float>(event.button.y) * pixelsPerPointY_};
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        // SDL gives finger positions as fractions of the window, not points: 0.5 across 1600
        // pixels is 800.
        return PointerChange{event.type == SDL_FINGERDOWN, false, event.tfinger.fingerId,
                             event.tfinger.x * static_cast<float>(pixelsWide_),
                             event.tfinger.y * static_cast<float>(pixelsHigh_)};
    default:
        return std::nullopt;
    }
}

bool InputMapper::Handle(const SDL_Event& event, engine::Input& input) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        if (auto pointer = PointerOf(event)) {
            // PointerOf stays in window pixels; the rows above the view come off only here. A
            // press on those rows is still queued, with a negative y.
            const float y = pointer->y - static_cast<float>(viewTop_);
            if (pointer->down)
                PointerDown(input, pointer->mouse, pointer->finger, pointer->x, y);
            else
                PointerUp(input, pointer->mouse, pointer->finger, pointer->x, y);
        }
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (auto key = KeyOf(event.key.keysym.scancode); key && !event.key.repeat) {
            bool down = event.type == SDL_KEYDOWN;
            auto& held = keyboardHeld_[static_cast<size_t>(*key)];
            // After ReleaseAll the real release of a key finds it already up and is dropped, so it
            // can't lower a count that another device has raised since.
            if (held != down) {
                held = down;
                Key(input, *key, down);
            }
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        GamepadAdded(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        GamepadRemoved(input, event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        GamepadButton(input, event.cbutton.which, event.cbutton.button,
                      event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    default:
        return false;
    }
}

void InputMapper::PointerDown(engine::Input& input, bool mouse, SDL_FingerID finger, float x, float y) {
    for (size_t id = 0; id < pointers_.size(); ++id) {
        Pointer& p = pointers_[id];
        if (p.used && p.mouse == mouse && (mouse || p.finger == finger))
            return; // already down
    }
    // With fingers in slots 0 and 1, lifting the first leaves slot 0 empty, and a new finger takes
    // slot 2. Slot 0 is given out again only once all are up.
    const bool noneHeld =
        std::none_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.used; });
    auto free = noneHeld ? pointers_.begin()
                         : std::find_if(pointers_.begin() + 1, pointers_.end(),
                                        [](const Pointer& p) { return !p.used; });
    // The refused finger has no slot, so PointerUp later ignores its release too.
    if (free == pointers_.end())
        return; // more fingers than the game tracks
    *free = {true, mouse, finger, x, y};
    input.QueuePointer(Kind::Down, static_cast<int>(free - pointers_.begin()), x, y);
}

void InputMapper::PointerUp(engine::Input& input, bool mouse, SDL_FingerID finger, float x, float y) {
    for (size_t id = 0; id < pointers_.size(); ++id) {
        Pointer& p = pointers_[id];
        if (p.used && p.mouse == mouse && (mouse || p.finger == finger)) {
            p.used = false;
            input.QueuePointer(Kind::Up, static_cast<int>(id), x, y);
            return;
        }
    }
}

void InputMapper::Key(engine::Input& input, engine::Key key, bool down) {
    // This counts buttons, not devices: d-pad left and X held on one pad make 2, and Left goes up
    // only after both are released. A release at 0 is ignored, so the count never turns negative.
    int& count = held_[static_cast<size_t>(key)];
    if (down) {
        if (count++ == 0)
            input.QueueKey(key, true);
    } else if (count > 0 && --count == 0) {
        input.QueueKey(key, false);
    }
}

void InputMapper::GamepadAdded(int deviceIndex) {
    // The added event carries a device index, which can change as devices come and go. Removal and
    // button events carry the instance id, so pads are stored and compared by that.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const auto& pad : gamepads_)
        if (pad.controller && pad.id == id)
            return; // SDL reports pads present at start as added too
    auto slot =
        std::find_if(gamepads_.begin(), gamepads_.end(), [](const Gamepad& g) { return !g.controller; });
    if (slot == gamepads_.end())
        return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
        *slot = {controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), 0};
}

void InputMapper::GamepadRemoved(engine::Input& input, SDL_JoystickID id) {
    for (auto& pad : gamepads_) {
        if (!pad.controller || pad.id != id)
            continue;
        // Held buttons are released before the slot is cleared, because GamepadButton finds the
        // pad by its id. Without this, a pad unplugged during a press would leave its key down.
        for (uint8_t button = 0; button < 32; ++button)
            if (pad.held & (1u << button))
                GamepadButton(input, id, button, false);
        SDL_GameControllerClose(pad.controller);
        pad = {};
    }
}

void InputMapper::GamepadButton(engine::Input& input, SDL_JoystickID id, uint8_t button, bool down) {
    auto key = KeyOf(button);
    // The held mask has 32 bits, so a higher button number could not be shifted into it.
    if (!key || button >= 32)
        return;
    for (auto& pad : gamepads_) {
        if (!pad.controller || pad.id != id)
            continue;
        uint32_t bit = 1u << button;
        if (((pad.held & bit) != 0) == down)
            return;
        pad.held = down ? pad.held | bit : pad.held & ~bit;
        Key(input, *key, down);
        return;
    }
}

void InputMapper::ReleaseAll(engine::Input& input) {
    for (size_t id = 0; id < pointers_.size(); ++id)
        if (pointers_[id].used) {
            pointers_[id].used = false;
            // The position is where the pointer went down, already relative to the view, as a slot
            // is not updated while the pointer moves.
            input.QueuePointer(Kind::Up, static_cast<int>(id), pointers_[id].x, pointers_[id].y);
        }
    for (size_t k = 0; k < held_.size(); ++k)
        if (held_[k] > 0) {
            held_[k] = 0;
            input.QueueKey(static_cast<engine::Key>(k), false);
        }
    // The keyboard's and pads' own records must be cleared along with the counts, or the next
    // press of a key held until now would look like a repeat and be dropped.
    keyboardHeld_.fill(false);
    for (auto& pad : gamepads_)
        pad.held = 0;
}

} // namespace sdl
