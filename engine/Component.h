#pragma once
#include <cstdint>

namespace engine {

class GameObject;
class Random;

// What a component needs to advance in the animation phase of a frame.
struct TickContext {
    double deltaTime;     // game time
    double realDeltaTime; // real time
    Random& cosmetic;     // the generator for looks and sounds, never the game's
};

// The components a renderer draws, as each says of itself: told apart without a look at their type.
enum class DrawnKind : uint8_t { None, Image, Label, Particles };

// Everything that sits on a screen object: pictures, labels, buttons, animators, particles, audio
// sources and the game's behaviours.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& Object() const { return *object_; }
    DrawnKind Drawn() const { return drawn_; }
    // Animations, particles and sounds advance in Tick, once a frame. Only components that say they
    // tick each frame are reached: a frame visits those alone, not every component of every object.
    virtual bool TicksEachFrame() const { return false; }
    virtual void Tick(const TickContext&) {}

protected:
    explicit Component(DrawnKind drawn) : drawn_(drawn) {}

private:
    friend class GameObject;
    GameObject* object_ = nullptr;
    DrawnKind drawn_ = DrawnKind::None;
};

} // namespace engine
