// One engine frame, headless: a screen with nothing to do, and one of 200 pictures with a few
// behaviours that update every frame. Each reports the heap allocations a warm frame makes, counted by
// this binary's own global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Registry.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace {

std::atomic<std::size_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        if (void* p = std::malloc(size == 0 ? 1 : size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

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
    std::size_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        rig.engine.Frame(kFrame, kFrame);
    auto made = static_cast<double>(allocations.load(std::memory_order_relaxed) - before);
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
