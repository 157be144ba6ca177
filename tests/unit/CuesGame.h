#pragma once
// The game on the small fixture screen of the coin counter and the sound and particle players
// (tests/fixtures/cues): the headless game with sounds and flushes recorded, one frame at a time.
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "backends/headless/SilentAudio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/PreferenceStore.h"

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

    CuesGame() : audio(Dir() / "sfx"), game_(Options(prefs, audio)) {}

    // Opens the fixture screen as the scenario runner's `load 0` does (or without the profile).
    void Launch(bool loadProfile = true) { game_.Launch(0, loadProfile); }
    void Step() { game_.Frames(1); }
    void Run(double seconds) { game_.RunFor(seconds); }

    engine::Engine& Engine() { return game_.GetEngine(); }
    template <class T> T& Get() { return game_.Instance<T>(); }
    engine::GameObject& Object(const std::string& path) { return game_.Object(path); }

    CountingPrefs prefs;
    RecordingAudio audio;

private:
    static app::HeadlessOptions Options(CountingPrefs& prefs, RecordingAudio& audio) {
        app::HeadlessOptions options;
        options.dataDir = Dir();
        options.version = "1.0";
        options.prefs = &prefs;
        options.audio = &audio;
        return options;
    }

    app::HeadlessGame game_;
};

} // namespace cues_test
