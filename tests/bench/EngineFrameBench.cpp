// One engine frame, headless: a screen with nothing to do, and one of 200 pictures with a few
// behaviours that update every frame. Each reports the heap allocations a warm frame makes: operator
// new and the C libraries' mallocs, as the play frames' count (none in sanitizer builds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Registry.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "tests/support/AllocationCounter.h"

namespace {

using test_support::AllocationCounter;

constexpr double kFrame = 1.0 / 60;
constexpr int kObjects = 200;
constexpr int kMovers = 8;

// Sways its object as the game's animated props do.
class Mover : public engine::Behaviour {
public:
    void Update() override {
        phase_ += static_cast<float>(GetEngine().GetTime().deltaTime);
        Object().position.x = 540 + 200 * std::sin(phase_);
    }

private:
    float phase_ = 0;
};

// An engine on in-memory services, its screen 0 built by `build`, warmed up past its first frames.
struct Rig {
    explicit Rig(std::function<void(Rig&)> build) : build_(std::move(build)) {
        services.prefs = &prefs;
        BEHAVIOUR(registry, Mover);
        engine.SetScreenBuilder([this](engine::Engine&, int) { build_(*this); });
        engine.LoadScreen(0);
        for (int i = 0; i < 60; ++i)
            engine.Frame(kFrame, kFrame);
    }

    engine::Registry registry;
    platform::PreferenceMap prefs;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};

private:
    std::function<void(Rig&)> build_;
};

void RunFrames(benchmark::State& state, Rig& rig) {
    std::optional<AllocationCounter> counter(std::in_place, AllocationCounter::Scope::AlsoCMalloc);
    for (auto _ : state)
        rig.engine.Frame(kFrame, kFrame);
    auto made = static_cast<double>(counter->Count());
    counter.reset();
    if (AllocationCounter::CountsCMalloc())
        state.counters["allocs/frame"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
}

void BM_FrameIdle(benchmark::State& state) {
    Rig rig([](Rig&) {});
    RunFrames(state, rig);
}
BENCHMARK(BM_FrameIdle);

void BM_Frame200Objects(benchmark::State& state) {
    Rig rig([](Rig& r) {
        engine::World& world = r.engine.GetWorld();
        engine::GameObject& board = world.Create("Board");
        for (int i = 0; i < kObjects; ++i) {
            engine::GameObject& o = world.Create("Plank" + std::to_string(i), &board);
            o.position = {static_cast<float>(i % 10) * 108, static_cast<float>(i / 10) * 96};
            o.size = {100, 90};
            o.Add<engine::Image>().picture = {i % 2 ? "plank_wood.svg" : "plank_metal.svg"};
            if (i % (kObjects / kMovers) == 0)
                r.engine.AddBehaviour<Mover>(o);
        }
    });
    RunFrames(state, rig);
}
BENCHMARK(BM_Frame200Objects);

} // namespace
