/*
 * Plays keyframed states on an object and its descendants, and can put the touched properties
 * back. Play picks a state, and CaptureBase records the resting values of its tracks before Apply
 * first changes them. Tick then advances time_, samples the tracks and moves on to the next state
 * when one is named. The records in base_ outlive state changes and serve twice: as the origin for
 * X and Y offsets, and as what RestoreBase writes when the animator is switched off.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Keys must be in time order. Values hold flat before the first key and after the last, and run
// straight between: (0, 0) and (1, 10) give 2.5 at 0.25. Two keys at the same time make a jump.
float Sample(const std::vector<std::pair<float, float>>& keys, float t) {
    if (keys.empty())
        return 0;
    if (t <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            float u = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
            return v0 + (v1 - v0) * u;
        }
    }
    return keys.back().second;
}

float Alpha(GameObject& o) {
    if (auto* image = o.Get<Image>())
        return image->color.a;
    if (auto* label = o.Get<Label>())
        return label->color.a;
    return 1;
}

void SetAlpha(GameObject& o, float a) {
    if (auto* image = o.Get<Image>())
        image->color.a = a;
    if (auto* label = o.Get<Label>())
        label->color.a = a;
}
} // namespace

void Animator::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Switching off keeps current_, so switching on again starts that state from its beginning at
    // the next Tick. base_ is kept as well.
    if (!enabled)
        RestoreBase();
    else if (current_)
        time_ = 0;
}

void Animator::Play(std::string_view state) {
    auto it = states.find(state);
    if (it == states.end()) {
        if (log)
            log->Write("Animator on " + Object().Name() + " has no state " + std::string(state));
        return;
    }
    state_ = it->first;
    // Points into the states map, whose entries stay in place when others are added; the playing
    // state must not be erased.
    current_ = &it->second;
    time_ = 0;
    // Must run before Apply, which would otherwise alter the values to be recorded. Applying time
    // 0 at once shows the first pose without waiting for a Tick.
    CaptureBase(*current_);
    if (enabled_)
        for (auto& track : current_->tracks)
            Apply(track, 0);
}

// The path is searched once and the result kept in the track; it is searched again whenever the
// kept reference gives no object.
GameObject* Animator::TargetOf(AnimationTrack& track) {
    if (GameObject* o = track.resolved.Get())
        return o;
    GameObject* o = track.target.empty() ? &Object() : Object().Find(track.target);
    track.resolved = ObjectRef(o);
    return o;
}

void Animator::CaptureBase(AnimationState& state) {
    for (auto& track : state.tracks) {
        GameObject* o = TargetOf(track);
        if (!o)
            continue;
        // The first record for an object and property wins. If x rests at 10 and one state has
        // moved it to 15, the next state must still count from 10, or offsets would pile up and
        // RestoreBase would miss the resting place.
        bool known = std::any_of(base_.begin(), base_.end(), [&](const Base& b) {
            return b.object.Get() == o && b.property == track.property;
        });
        if (known)
            continue;
        Base b{ObjectRef(o), track.property, 0, {}};
        switch (track.property) {
        case AnimationTrack::Property::X:
            b.value = o->position.x;
            break;
        case AnimationTrack::Property::Y:
            b.value = o->position.y;
            break;
        case AnimationTrack::Property::Scale:
            b.value = o->scale.x;
            break;
        case AnimationTrack::Property::Rotation:
            b.value = o->rotation;
            break;
        case AnimationTrack::Property::Alpha:
            b.value = Alpha(*o);
            break;
        case AnimationTrack::Property::Active:
            b.value = o->ActiveSelf() ? 1.f : 0.f;
            break;
        case AnimationTrack::Property::Picture:
            if (auto* image = o->Get<Image>())
                b.picture = image->picture.name;
            break;
        }
        base_.push_back(std::move(b));
    }
}

void Animator::RestoreBase() {
    for (const auto& b : base_) {
        GameObject* o = b.object.Get();
        if (!o)
            continue;
        switch (b.property) {
        case AnimationTrack::Property::X:
            o->position.x = b.value;
            break;
        case AnimationTrack::Property::Y:
            o->position.y = b.value;
            break;
        case AnimationTrack::Property::Scale:
            o->scale = {b.value, b.value};
            break;
        case AnimationTrack::Property::Rotation:
            o->rotation = b.value;
            break;
        case AnimationTrack::Property::Alpha:
            SetAlpha(*o, b.value);
            break;
        case AnimationTrack::Property::Active:
            o->SetActive(b.value > 0.5f);
            break;
        case AnimationTrack::Property::Picture:
            if (auto* image = o->Get<Image>())
                image->picture.name = b.picture;
            break;
        }
    }
}

void Animator::Apply(AnimationTrack& track, float t) {
    GameObject* o = TargetOf(track);
    if (!o)
        return;
    // X and Y alone add the base: a base of 100 and a sample of -20 put the object at 80. The
    // other properties take the sample as it is.
    float base = 0;
    for (const auto& b : base_)
        if (b.object.Get() == o && b.property == track.property)
            base = b.value;
    float v = Sample(track.keys, t);
    switch (track.property) {
    case AnimationTrack::Property::X:
        o->position.x = base + v;
        break;
    case AnimationTrack::Property::Y:
        o->position.y = base + v;
        break;
    case AnimationTrack::Property::Scale:
        o->scale = {v, v};
        break;
    case AnimationTrack::Property::Rotation:
        o->rotation = v;
        break;
    case AnimationTrack::Property::Alpha:
        SetAlpha(*o, v);
        break;
    case AnimationTrack::Property::Active:
        o->SetActive(v > 0.5f);
        break;
    case AnimationTrack::Property::Picture: {
        auto* image = o->Get<Image>();
        if (!image || track.pictures.empty())
            break;
        // The last picture whose time has come wins, so the list must be in time order. The first
        // one also shows before its own time.
        const std::string* chosen = &track.pictures.front().second;
        for (const auto& [time, picture] : track.pictures)
            if (t >= time)
                chosen = &picture;
        if (image->picture.name != *chosen)
            image->picture.name = *chosen;
        break;
    }
    }
}

void Animator::Tick(const TickContext& context) {
    if (!enabled_ || !current_)
        return;
    time_ += static_cast<float>(context.deltaTime);
    AnimationState* state = current_;
    float t = time_;
    if (state->duration > 0 && t >= state->duration) {
        if (state->loop) {
            // Keeps the overshoot so that loops stay in step: with a duration of 2, a time of 4.5
            // continues at 0.5.
            time_ = std::fmod(time_, state->duration);
            t = time_;
        } else {
            // Clamped so that a long frame still lands on the end pose, which is then held if no
            // state follows.
            t = state->duration;
        }
    }
    for (auto& track : state->tracks)
        Apply(track, t);
    // Runs after the tracks are applied, so the ending state shows its end pose first. The
    // following state starts at 0, without the overshoot, and is first applied at the next Tick.
    // An unknown name leaves the ended state in place.
    if (!state->loop && t >= state->duration && !state->next.empty()) {
        auto it = states.find(state->next);
        if (it != states.end()) {
            state_ = it->first;
            current_ = &it->second;
            time_ = 0;
            CaptureBase(*current_);
        }
    }
}

} // namespace engine
