#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace engine {

class Log;

// One animated property of the animator's object or of a descendant, as keyframes.
struct AnimationTrack {
    enum class Property { X, Y, Scale, Rotation, Alpha, Picture, Active };
    std::string target; // a path below the animator's object; empty for the object itself
    Property property = Property::Scale;
    std::vector<std::pair<float, float>> keys;           // (time, value); X and Y are offsets
    std::vector<std::pair<float, std::string>> pictures; // (time, picture) for Picture
    ObjectRef resolved;
};

struct AnimationState {
    float duration = 0;
    bool loop = false;
    std::string next; // the state that follows when a non-looping state ends
    std::vector<AnimationTrack> tracks;
};

// Plays named states (tweens defined in the layout data) while it is enabled. Switching it off puts
// back what its tracks changed.
class Animator : public Component {
public:
    static constexpr const char* TypeName = "Animator";

    std::map<std::string, AnimationState, std::less<>> states;
    Log* log = nullptr;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void Play(std::string_view state);
    // The last state played (empty when none).
    const std::string& State() const { return state_; }
    bool TicksEachFrame() const override { return true; }
    void Tick(const TickContext& context) override;

private:
    struct Base {
        ObjectRef object;
        AnimationTrack::Property property;
        float value;
        std::string picture;
    };
    GameObject* TargetOf(AnimationTrack& track);
    void Apply(AnimationTrack& track, float time);
    void CaptureBase(AnimationState& state);
    void RestoreBase();

    bool enabled_ = true;
    std::string state_;
    AnimationState* current_ = nullptr;
    float time_ = 0;
    std::vector<Base> base_;
};

} // namespace engine
