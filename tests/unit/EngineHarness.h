#pragma once
// A bare engine for the engine's own tests: a test-local class registry, in-memory preferences and no
// audio. Probes write what the engine calls on them ("Name.Hook") into the engine's log, so a test
// reads the order of calls with the engine's own ERROR lines among them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace enginetest {

class Probe : public engine::Behaviour {
public:
    using Action = std::function<void(Probe&)>;
    // Run after the hook (or the routine's wait) has been recorded.
    Action onStart, onUpdate, onFixedUpdate, onOne, afterWait;
    // Fixed steps come many a frame: recorded only where a test asks.
    bool recordFixed = false;

    void Awake() override { Record("Awake"); }
    void Start() override {
        Record("Start");
        Run(onStart);
    }
    void Update() override {
        Record("Update");
        Run(onUpdate);
    }
    void FixedUpdate() override {
        if (recordFixed)
            Record("FixedUpdate");
        Run(onFixedUpdate);
    }
    void OnShown() override { Record("OnShown"); }
    void OnHidden() override { Record("OnHidden"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnDestroy() override { Record("OnDestroy"); }

    // Operations for delayed calls.
    void One() {
        Record("One");
        Run(onOne);
    }
    void Two() { Record("Two"); }
    void Three() { Record("Three"); }
    void Fail() {
        Record("Fail");
        throw engine::Error("boom");
    }
    void LoadNext() { GetEngine().LoadScreen(1); }

    // Routines: each records its name when started and "<name> done" when its wait is over.
    engine::Routine GameWait(double seconds) {
        Record("GameWait");
        co_await engine::WaitForSeconds(seconds);
        Done("GameWait");
    }
    engine::Routine RealWait(double seconds) {
        Record("RealWait");
        co_await engine::WaitForSecondsRealtime(seconds);
        Done("RealWait");
    }
    engine::Routine EndOfFrameWait() {
        Record("EndOfFrameWait");
        co_await engine::WaitForEndOfFrame();
        Done("EndOfFrameWait");
    }
    engine::Routine NextFrameWait() {
        Record("NextFrameWait");
        co_await engine::WaitForNextFrame();
        Done("NextFrameWait");
    }
    // Records "Tick" before each of its waits: (true, s) waits s seconds of real time, (false, s) of
    // game time.
    engine::Routine Ticks(std::vector<std::pair<bool, double>> waits) {
        for (const auto& [realTime, seconds] : waits) {
            Record("Tick");
            if (realTime)
                co_await engine::WaitForSecondsRealtime(seconds);
            else
                co_await engine::WaitForSeconds(seconds);
        }
    }
    // Throws in its first step, or in the step after one frame's wait.
    engine::Routine Broken(bool waitFirst) {
        Record("Broken");
        if (waitFirst)
            co_await engine::WaitForNextFrame();
        throw engine::Error("broken");
    }

    void Record(std::string_view what) const {
        GetEngine().GetLog().Write(Object().Name() + "." + std::string(what));
    }

private:
    void Run(Action& action) {
        if (action)
            action(*this);
    }
    void Done(std::string_view routine) {
        Record(std::string(routine) + " done");
        Run(afterWait);
    }
};

inline void RegisterProbe(engine::Registry& registry) {
    BEHAVIOUR(registry, Probe)
        .OP(One)
        .OP(Two)
        .OP(Three)
        .OP(Fail)
        .OP(LoadNext)
        .OP(GameWait)
        .OP(RealWait)
        .OP(EndOfFrameWait)
        .OP(NextFrameWait)
        .OP(Broken);
}

using Lines = std::vector<std::string>;

// One engine and its services; a table builds one per row.
class EngineRig {
public:
    static constexpr double kDt = 0.25; // exact in binary, so clocks add up without rounding

    EngineRig() {
        services.prefs = &prefs;
        RegisterProbe(registry);
    }

    engine::World& World() { return engine.GetWorld(); }

    engine::GameObject& Create(std::string name, engine::GameObject* parent = nullptr) {
        return World().Create(std::move(name), parent);
    }
    Probe& Spawn(std::string name, engine::GameObject* parent = nullptr) {
        return engine.AddBehaviour<Probe>(Create(std::move(name), parent));
    }
    // A button whose click writes "Name.click" (or runs onClick when given).
    engine::Button& AddButton(std::string name, engine::Vec2 position, engine::Vec2 size,
                              std::function<void()> onClick = nullptr) {
        engine::GameObject& o = Create(name);
        o.position = position;
        o.size = size;
        auto& button = o.Add<engine::Button>();
        button.onClick = onClick ? std::move(onClick) : [this, name] { Write(name + ".click"); };
        return button;
    }

    // The primary pointer, in window pixels with y down.
    void Press(float x, float y) { Pointer(engine::Input::PointerEvent::Kind::Down, x, y); }
    void Release(float x, float y) { Pointer(engine::Input::PointerEvent::Kind::Up, x, y); }
    void Click(float x, float y) {
        Press(x, y);
        Release(x, y);
    }

    void Write(std::string line) { engine.GetLog().Write(std::move(line)); }

    // The log lines written since the last read.
    Lines Take() {
        const auto& all = engine.GetLog().Lines();
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(read_), all.end());
        read_ = all.size();
        return fresh;
    }
    // One frame; the lines written since the last read, the frame's own last.
    Lines Step(double game, double real) {
        engine.Frame(game, real);
        return Take();
    }
    Lines Step(double dt = kDt) { return Step(dt, dt); }

    engine::Registry registry;
    platform::PreferenceMap prefs;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};

private:
    void Pointer(engine::Input::PointerEvent::Kind kind, float x, float y) {
        engine.GetInput().QueuePointer(kind, 0, x, y);
    }
    std::size_t read_ = 0;
};

class EngineTest : public ::testing::Test, public EngineRig {};

} // namespace enginetest
