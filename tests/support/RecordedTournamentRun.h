#pragma once
// A tournament run played on a headless game under the window's recorder: input queued as the window's
// backend queues it, the scripted services standing for the desktop's, so the recorder keeps the run
// and its report in `kept` as it does in the window. Play strikes the wooden half of each plank for a
// while, then a metal one, and submits the score from the results. With `jitter`, frame lengths vary by
// a few microseconds as a window's do, so the recording holds a frame time for nearly every frame.
#include <filesystem>
#include <functional>
#include <memory>

#include "app/HeadlessGame.h"
#include "app/SessionRecorder.h"
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RandomPlank.h"

namespace test_support {

class RecordedTournamentRun {
public:
    static constexpr double Frame = 1.0 / 60.0;
    static constexpr const char* Answer = "{\"accepted\":true}";

    explicit RecordedTournamentRun(const std::filesystem::path& kept, bool jitter = false)
        : game_(Options()), jitter_(jitter) {
        game_.SetSetting("m_ServerURL", "https://mes.test/api/v1/Participations/");
        game_.HttpScript().rules = {{"GET", "https://play.tessarin.example/", 200, TESSARIN_VERSION},
                                    {"POST", "https://mes.test/", 200, Answer}};
        game_.GetPrefs().SetBool("Tutorial", true);
        recorder_ = std::make_unique<app::SessionRecorder>(
            app::RecorderOptions{
                std::nullopt, kept,
                config::Settings::LoadDefaults(std::filesystem::path(TESSARIN_DATA) / "settings.json"), 1,
                TESSARIN_VERSION, 0, nullptr},
            game_.GetSettings(), game_.GetServices(), game_.GetEngine());
        recorder_->BeforeFrame();
        game_.Launch(0, false);
        recorder_->AfterFrame(Frame);
    }

    app::HeadlessGame& Game() { return game_; }

    // False when something the run waits for did not come.
    bool Play(double seconds) {
        game_.GetAttribution()->Deliver(
            platform::DeepLinkEvent{platform::DeepLinkStatus::Found, false, "1042_p77"});
        if (!Until([&] { return game_.GetEngine().ActiveScreen() == 1 && Gui() && Gui()->m_CurrentPlank; }))
            return false;
        const double start = game_.GetEngine().GetTime().game;
        while (!Tessarin::GameProps::m_IsGameOver) {
            if (!Until([&] {
                    return Tessarin::GameProps::m_IsGameOver || (Gui()->bCanHit && Gui()->m_CurrentPlank);
                }))
                return false;
            if (Tessarin::GameProps::m_IsGameOver)
                break;
            const Tessarin::RandomPlank& plank = *Gui()->m_CurrentPlank;
            const bool ending = game_.GetEngine().GetTime().game - start >= seconds;
            const bool right = ending && !plank.isRightWood  ? true
                               : ending && !plank.isLeftWood ? false
                                                             : !plank.isLeftWood;
            Tap(right ? 810 : 270, 960);
        }
        if (!Until([&] { return Gui()->m_GameOverMenuMES->IsShown(); }))
            return false;
        for (int i = 0; i < 60; ++i)
            Step();
        const engine::GameObject* submit = Gui()->m_GameOverMenuMES->Find("SubmitButton");
        if (!submit)
            return false;
        const engine::Vec2 at = submit->WorldPosition();
        Tap(at.x, 1920 - at.y);
        for (int i = 0; i < 10; ++i)
            Step();
        return true;
    }

private:
    static app::HeadlessOptions Options() {
        app::HeadlessOptions options;
        options.dataDir = TESSARIN_DATA;
        return options;
    }
    Tessarin::GameGUIController* Gui() {
        return game_.GetEngine().FindInstance<Tessarin::GameGUIController>();
    }
    void Step() {
        const double length = jitter_ ? Frame + 1e-6 * static_cast<double>(++steps_ % 7) : Frame;
        recorder_->BeforeFrame();
        game_.StepFrame(length, length);
        recorder_->AfterFrame(length);
    }
    bool Until(const std::function<bool()>& holds) {
        for (int i = 0; i < 600 && !holds(); ++i)
            Step();
        return holds();
    }
    void Tap(float x, float y) {
        using Kind = engine::Input::PointerEvent::Kind;
        game_.GetEngine().GetInput().QueuePointer(Kind::Down, 0, x, y);
        Step();
        game_.GetEngine().GetInput().QueuePointer(Kind::Up, 0, x, y);
        Step();
    }

    // Made after the game, in front of its services; gone after it, as the game may still call them
    // while it is torn down.
    std::unique_ptr<app::SessionRecorder> recorder_;
    app::HeadlessGame game_;
    bool jitter_;
    long long steps_ = 0;
};

} // namespace test_support
