#pragma once
// The play screen on its own, as the scenario runner's `load 1` opens it: the game's data (or a fixture
// data folder), headless services, frames of 1/60 s, and input queued for the next frame.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/GameSession.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "gameplay/GameGUIController.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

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

    explicit PlayGame(std::filesystem::path dataDir = GameData(), int32_t seed = 1)
        : audio(dataDir / "sfx"), settings_(config::Settings::LoadDefaults(dataDir / "settings.json")) {
        services_.prefs = &prefs;
        services_.wallClock = &wall_;
        services_.locale = &locale_;
        session_ = std::make_unique<app::GameSession>(app::SessionOptions{std::move(dataDir), "1.0", seed},
                                                      settings_, services_, &audio);
    }

    // Launches on the play screen with the player profile loaded, and runs its first frame.
    void Launch(int width = 1080, int height = 1920) {
        Engine().GetInput().SetScreenSize(width, height);
        session_->Launch(1);
        session_->LoadProfileOnly();
        Step();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            StepOnce(Frame);
    }
    // One frame of the given length (game time is held to at most 1/3 s a frame).
    void StepOnce(double seconds) {
        auto& input = Engine().GetInput();
        using Kind = engine::Input::PointerEvent::Kind;
        for (const auto& [id, x, y] : releases_)
            input.QueuePointer(Kind::Up, id, x, y);
        releases_.clear();
        for (engine::Key k : keyUps_)
            input.QueueKey(k, false);
        keyUps_.clear();
        for (size_t i = 0; i < presses_.size(); ++i) {
            input.QueuePointer(Kind::Down, static_cast<int>(i), presses_[i].first, presses_[i].second);
            releases_.push_back({static_cast<int>(i), presses_[i].first, presses_[i].second});
        }
        presses_.clear();
        for (engine::Key k : keyDowns_) {
            input.QueueKey(k, true);
            keyUps_.push_back(k);
        }
        keyDowns_.clear();
        Engine().Frame(seconds, seconds);
    }
    void Run(double seconds) {
        const double end = Engine().GetTime().game + seconds - 1e-9;
        while (Engine().GetTime().game < end)
            Step();
    }

    // Input of the next frame: a press (released before the frame after) or a key going down.
    void Tap(float x, float y) { presses_.emplace_back(x, y); }
    void Key(engine::Key key) { keyDowns_.push_back(key); }
    void StrikeLeft() { Tap(static_cast<float>(Engine().GetInput().ScreenWidth()) / 4, 960); }
    void StrikeRight() { Tap(static_cast<float>(Engine().GetInput().ScreenWidth()) * 3 / 4, 960); }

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

    engine::Engine& Engine() { return session_->GetEngine(); }
    Tessarin::GameGUIController& Gui() {
        auto* gui = Engine().FindInstance<Tessarin::GameGUIController>();
        if (!gui)
            throw std::runtime_error("no live GameGUIController");
        return *gui;
    }
    engine::GameObject& Object(const std::string& path) {
        engine::GameObject* o = Engine().GetWorld().Find(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    int ParticlePlays(const std::string& effect) {
        return Object("Particles/" + effect).Get<engine::Particles>()->PlayCount();
    }
    const std::vector<std::string>& Log() { return Engine().GetLog().Lines(); }

    platform::PreferenceMap prefs;
    CountingAudio audio;

private:
    struct Release {
        int id;
        float x, y;
    };
    config::Settings settings_;
    headless::ScriptedWallClock wall_;
    desktop::IcuLocale locale_{"en-US"};
    platform::Services services_;
    std::unique_ptr<app::GameSession> session_;
    std::vector<std::pair<float, float>> presses_;
    std::vector<Release> releases_;
    std::vector<engine::Key> keyDowns_, keyUps_;
};

} // namespace play_test
