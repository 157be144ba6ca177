#pragma once
// The play screen on its own, as the scenario runner's `load 1` opens it: the headless game on the
// game's data (or a fixture data folder), frames of 1/60 s, with the play screen's own helpers.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/HeadlessGame.h"
#include "backends/headless/SilentAudio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "gameplay/GameGUIController.h"
#include "platform/PreferenceStore.h"

namespace play_test {

// Silent, counting every sound started, by the name of its source object.
class CountingAudio : public headless::SilentAudio {
public:
    using SilentAudio::SilentAudio;
    void Play(const engine::AudioSource& source, const engine::Clip&, bool) override {
        ++plays[source.Object().Name()];
        ++total;
    }
    std::map<std::string, int> plays;
    int total = 0;
};

class PlayGame {
public:
    static constexpr double Frame = 1.0 / 60.0;

    static std::filesystem::path GameData() { return TESSARIN_DATA; }
    static std::filesystem::path TwoPlanks() {
        return std::filesystem::path(TESSARIN_FIXTURES) / "play-two-planks";
    }

    explicit PlayGame(const std::filesystem::path& dataDir = GameData(), int32_t seed = 1)
        : audio(dataDir / "sfx"), game_(Options(dataDir, seed, audio)), prefs(game_.GetPrefs()) {}

    // Launches on the play screen with the player profile loaded, and runs its first frame.
    void Launch(int width = 1080, int height = 1920) {
        game_.SetScreenSize(width, height);
        game_.Launch(1, true);
    }

    void Step(int frames = 1) { game_.Frames(frames); }
    // One frame of the given length (game time is held to at most 1/3 s a frame).
    void StepOnce(double seconds) { game_.StepFrame(seconds, seconds); }
    void Run(double seconds) { game_.RunFor(seconds); }

    // Input of the next frame: a press (released before the frame after) or a key going down.
    void Tap(float x, float y) { game_.Tap(x, y); }
    void Key(engine::Key key) { game_.Key(key); }
    void StrikeLeft() { game_.Strike(false); }
    void StrikeRight() { game_.Strike(true); }

    // The lowest plank's halves, chosen (as the scenario runner's `plank 0 ...` does).
    void DealLowest(bool leftWood, bool rightWood) { Gui().m_CurrentPlank->ShowHalves(leftWood, rightWood); }
    // A wooden plank at the bottom, struck on the left, and the slide run to its end.
    void ScoreOne() {
        DealLowest(true, true);
        StrikeLeft();
        Step();
        while (Gui().bMoveEnd)
            Step();
    }

    engine::Engine& Engine() { return game_.GetEngine(); }
    app::HeadlessGame& Game() { return game_; }
    Tessarin::GameGUIController& Gui() { return game_.Instance<Tessarin::GameGUIController>(); }
    engine::GameObject& Object(const std::string& path) { return game_.Object(path); }
    int ParticlePlays(const std::string& effect) {
        return Object("Particles/" + effect).Get<engine::Particles>()->PlayCount();
    }
    const std::vector<std::string>& Log() { return game_.LogLines(); }

    CountingAudio audio;

private:
    static app::HeadlessOptions Options(const std::filesystem::path& dataDir, int32_t seed,
                                        CountingAudio& audio) {
        app::HeadlessOptions options;
        options.dataDir = dataDir;
        options.seed = seed;
        options.version = "1.0";
        options.audio = &audio;
        return options;
    }

    app::HeadlessGame game_;

public:
    platform::PreferenceMap& prefs;
};

} // namespace play_test
