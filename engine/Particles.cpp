/*
 * Simulates a burst of particles. Play only raises a flag and passes the call down the object
 * tree; the next Tick spawns the burst, then moves, ages and drops particles in the same pass.
 * Tick also sets alive_, so until then the flag alone can make IsPlaying true for a new burst.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Random.h"

namespace engine {

Particles::Particles(const ParticleEffect& e) : Component(DrawnKind::Particles), effect(e) {
    // Room for a burst and the one before it still fading.
    particles_.reserve(static_cast<size_t>(std::max(1, effect.burst) * 2));
}

namespace {
// Sub-effects may sit below plain grouping objects too.
void PlayBelow(GameObject& object) {
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = *object.Child(i);
        // The descent stops at a sub-effect because its own Play covers what lies below it; going
        // on here would play those twice.
        if (auto* sub = child.Get<Particles>())
            sub->Play();
        else
            PlayBelow(child);
    }
}
} // namespace

void Particles::Play() {
    // Two calls before a Tick give one burst but count twice.
    burstPending_ = true;
    ++playCount_;
    PlayBelow(Object());
}

void Particles::Tick(const TickContext& context) {
    float dt = static_cast<float>(context.deltaTime);
    if (burstPending_) {
        burstPending_ = false;
        for (int i = 0; i < effect.burst; ++i) {
            // Keeps push_back within the reserved pool, so nothing reallocates; once it is full
            // the rest of the burst is dropped.
            if (particles_.size() == particles_.capacity())
                break;
            float angle = (effect.direction + context.cosmetic.Range(-effect.spread / 2, effect.spread / 2)) *
                          3.14159265f / 180.f;
            float speed = context.cosmetic.Range(effect.speedMin, effect.speedMax);
            Particle p;
            p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
            p.life = effect.lifetime * context.cosmetic.Range(0.7f, 1.f);
            p.spin = context.cosmetic.Range(-effect.spin, effect.spin);
            particles_.push_back(p);
        }
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y += effect.gravity * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    alive_ = static_cast<int>(particles_.size());
}

} // namespace engine
