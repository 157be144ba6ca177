#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace engine {

struct ParticleEffect {
    int burst = 12;
    float lifetime = 0.6f;
    float speedMin = 300, speedMax = 700;
    float direction = 90, spread = 360; // degrees, counter-clockwise from +x
    float gravity = -1500;              // layout units per second squared
    float sizeStart = 40, sizeEnd = 10;
    float spin = 360; // degrees per second, either way
    Color colorStart, colorEnd{1, 1, 1, 0};
    Picture picture;
};

struct Particle {
    Vec2 position; // relative to the effect's object
    Vec2 velocity;
    float age = 0, life = 0, rotation = 0, spin = 0;
};

// A burst of particles; Play() starts it with every sub-effect below it. Its particles live in a pool
// sized at creation, so playing allocates nothing.
class Particles final : public Component {
public:
    static constexpr const char* TypeName = "Particles";

    explicit Particles(const ParticleEffect& effect);
    ParticleEffect effect;

    void Play();
    bool IsPlaying() const { return alive_ > 0 || burstPending_; }
    int PlayCount() const { return playCount_; }
    const std::vector<Particle>& Alive() const { return particles_; }
    bool TicksEachFrame() const override { return true; }
    void Tick(const TickContext& context) override;

private:
    std::vector<Particle> particles_;
    int alive_ = 0;
    int playCount_ = 0;
    bool burstPending_ = false;
};

} // namespace engine
