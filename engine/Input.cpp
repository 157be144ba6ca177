/*
 * Turns input queued between frames into one frame's state. BeginFrame clears the last frame's
 * presses, takes both queues and replays them in order, so the getters stay steady until its next
 * call.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

Input::Input() {
    queuedPointer_.reserve(16);
    frameEvents_.reserve(16);
    queuedKeys_.reserve(16);
}

const char* KeyName(Key key) {
    static constexpr const char* kNames[] = {"Left", "Right", "A", "D", "Escape"};
    return key < Key::Count ? kNames[static_cast<int>(key)] : "";
}

void Input::QueuePointer(PointerEvent::Kind kind, int id, float x, float y) {
    queuedPointer_.push_back({kind, id, x, y});
}

void Input::QueueKey(Key key, bool down) {
    queuedKeys_.push_back({key, down});
}

void Input::SetScreenSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Input::BeginFrame() {
    wentDown_.fill(false);
    pointerWentDown_ = false;
    // Swapping and then clearing lets the two buffers trade places and keep their capacity.
    frameEvents_.swap(queuedPointer_);
    queuedPointer_.clear();
    for (const auto& e : frameEvents_) {
        if (e.kind == PointerEvent::Kind::Down) {
            ++touches_;
            if (e.id == 0 && !pointerWentDown_) {
                pointer_ = {e.x, e.y};
                pointerWentDown_ = true;
            }
        } else {
            touches_ = std::max(0, touches_ - 1);
        }
    }
    for (const auto& k : queuedKeys_) {
        auto i = static_cast<int>(k.key);
        // A repeated down on a held key is no new press, while a down and up within one frame
        // still counts as one.
        if (k.down && !held_[i])
            wentDown_[i] = true;
        held_[i] = k.down;
    }
    queuedKeys_.clear();
}

Vec2 Input::ToLayout(float x, float y) const {
    // The smaller ratio fits the whole layout: a 540 x 1200 window gives scale 0.5 and offsetY
    // 120, so pixel (270, 120) becomes (540, 1920).
    float scale = std::min(width_ / ReferenceWidth, height_ / ReferenceHeight);
    float offsetX = (width_ - ReferenceWidth * scale) / 2;
    float offsetY = (height_ - ReferenceHeight * scale) / 2;
    return {(x - offsetX) / scale, ReferenceHeight - (y - offsetY) / scale};
}

} // namespace engine
