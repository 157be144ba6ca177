#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class Key : uint8_t { Left, Right, A, D, Escape, Count };

// The name scripts give a key: "Left", "Right", "A", "D", "Escape".
const char* KeyName(Key key);

// Input as the game reads it for one frame. Backends queue what happened between frames; the engine
// takes it at the start of the next frame. Positions are window pixels, y down, as platforms report them.
class Input {
public:
    struct PointerEvent {
        enum class Kind { Down, Up } kind;
        // 0 is the primary pointer: the mouse, or the touch that began while no other was down. A
        // pointer that goes down while another is held takes another id, also once the primary lifts.
        int id;
        float x, y;
    };

    struct KeyEvent {
        Key key;
        bool down;
    };

    Input();

    // Backend side.
    void QueuePointer(PointerEvent::Kind kind, int id, float x, float y);
    void QueueKey(Key key, bool down);
    void SetScreenSize(int width, int height);

    // Game side, for the current frame.
    // The primary pointer went down this frame, and where; other pointers do not strike.
    bool PointerWentDown() const { return pointerWentDown_; }
    Vec2 PointerPosition() const { return pointer_; }
    bool KeyWentDown(Key key) const { return wentDown_[static_cast<int>(key)]; }
    bool KeyHeld(Key key) const { return held_[static_cast<int>(key)]; }
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    int TouchCount() const { return touches_; }

    // Engine side: this frame's events, taken from the queue at the start of the frame.
    const std::vector<PointerEvent>& FramePointerEvents() const { return frameEvents_; }
    void BeginFrame();
    // Window pixels to layout units (1080 x 1920 letterboxed in the window, y up).
    Vec2 ToLayout(float x, float y) const;

    static constexpr float ReferenceWidth = 1080;
    static constexpr float ReferenceHeight = 1920;

    // What the backend has queued for the next frame, as a recording of the session sees it.
    const std::vector<PointerEvent>& QueuedPointerEvents() const { return queuedPointer_; }
    const std::vector<KeyEvent>& QueuedKeyEvents() const { return queuedKeys_; }

private:
    std::vector<PointerEvent> queuedPointer_, frameEvents_;
    std::vector<KeyEvent> queuedKeys_;
    std::array<bool, static_cast<int>(Key::Count)> wentDown_{}, held_{};
    bool pointerWentDown_ = false;
    Vec2 pointer_;
    int width_ = 1080, height_ = 1920;
    int touches_ = 0;
};

} // namespace engine
