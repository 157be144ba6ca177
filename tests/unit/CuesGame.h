#pragma once
// The game on the small fixture screen of the coin counter and the sound and particle players
// (tests/fixtures/cues), with headless services, stepped one frame at a time.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace cues_test {

// Silent, but it remembers what was asked to sound: a play restarts its source, a one-shot overlaps.
class RecordingAudio : public headless::SilentAudio {
public:
    using SilentAudio::SilentAudio;
    struct Played {
        std::string source, clip;
        bool oneShot;
        bool operator==(const Played&) const = default;
    };
    void Play(const engine::AudioSource& source, const engine::Clip& clip, bool) override {
        played.push_back({source.Object().Name(), clip.name, false});
    }
    void PlayOneShot(const engine::AudioSource& source, const engine::Clip& clip) override {
        played.push_back({source.Object().Name(), clip.name, true});
    }
    std::vector<Played> played;
};

// The store as the tests see it: the headless map, with its flushes counted.
class CountingPrefs : public platform::PreferenceMap {
public:
    void Flush() override { ++flushes; }
    int flushes = 0;
};

class CuesGame {
public:
    static constexpr double Frame = 1.0 / 60.0;

    static std::filesystem::path Dir() { return std::filesystem::path(TESSARIN_FIXTURES) / "cues"; }

    CuesGame() : audio(Dir() / "sfx"), settings_(config::Settings::LoadDefaults(Dir() / "settings.json")) {
        services_.prefs = &prefs;
        services_.wallClock = &wall_;
        services_.locale = &locale_;
        session_ = std::make_unique<app::GameSession>(app::SessionOptions{Dir(), "1.0", 1}, settings_,
                                                      services_, &audio);
    }

    // Opens the fixture screen as the scenario runner's `load 0` does (or without the profile).
    void Launch(bool loadProfile = true) {
        session_->Launch(0);
        if (loadProfile)
            session_->LoadProfileOnly();
        Step();
    }
    void Step() { Engine().Frame(Frame, Frame); }
    void Run(double seconds) {
        double end = Engine().GetTime().game + seconds - 1e-9;
        while (Engine().GetTime().game < end)
            Step();
    }

    engine::Engine& Engine() { return session_->GetEngine(); }
    template <class T> T& Get() {
        T* found = Engine().template FindInstance<T>();
        if (!found)
            throw std::runtime_error("no live instance");
        return *found;
    }
    engine::GameObject& Object(const char* path) {
        engine::GameObject* o = Engine().GetWorld().Find(path);
        if (!o)
            throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }

    CountingPrefs prefs;
    RecordingAudio audio;

private:
    config::Settings settings_;
    headless::ScriptedWallClock wall_;
    desktop::IcuLocale locale_{"en-US"};
    platform::Services services_;
    std::unique_ptr<app::GameSession> session_;
};

} // namespace cues_test
