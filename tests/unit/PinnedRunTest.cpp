// A run is its seed, its settings and its inputs by frame. This plays one seeded run of the whole game
// (from the main menu, through the bonus tutorial, two bonus stages, a planned miss, a video revive and
// an empty punch meter) and pins a hash of what came out of it: the punch meter after every frame, the
// score, the run's coins and the column's halves after every slide, then the saved profile. Every build CI
// makes (gcc -O2, the clang sanitizer build) and -O0 must give the same hash.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "app/DealReadingBot.h"
#include "app/HeadlessGame.h"
#include "engine/Fnv1a.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RandomPlank.h"
#include "profile/InventoryController.h"

namespace {

using Tessarin::GameGUIController;
using Tessarin::GameProps;

// A deliberate change of the rules or the tuning changes this: take the new value from the failure
// message, once the change is meant.
constexpr uint64_t kPinnedHash = 0x4e0b5977ceba2e68;

class PinnedRun {
public:
    PinnedRun() : game_(Options()), bot_(BotOptions()) {}

    // Frames until `done` holds (tested before each frame), the bot striking when `strike`; fails the
    // test after `seconds` of game time.
    template <class Done> void PlayUntil(Done done, bool strike, double seconds) {
        const double end = game_.GetEngine().GetTime().game + seconds;
        while (!done()) {
            ASSERT_LT(game_.GetEngine().GetTime().game, end) << "the run did not get there in time";
            // Checked references, not addresses: a reloaded screen's controller may be made where the
            // last one was, and must not be taken for it.
            const engine::Ref<GameGUIController> before(GameGUIController::m_Instance.Get());
            const Tessarin::RandomPlank* lowest = before ? before->m_CurrentPlank.Get() : nullptr;
            if (strike)
                bot_.BeforeFrame(game_);
            game_.Frames(1);
            if (before && before.Get() == GameGUIController::m_Instance.Get() &&
                before->m_CurrentPlank.Get() != lowest)
                AddSlide(*before);
            if (GameGUIController* gui = GameGUIController::m_Instance.Get())
                Add(std::bit_cast<uint32_t>(gui->m_MaterImage->Fill()));
        }
    }

    void AddSlide(const GameGUIController& gui) {
        ++slides;
        Add(gui.m_CurrentScore);
        Add(std::bit_cast<uint32_t>(Tessarin::InventoryController::m_GameplayCoins));
        Add(std::bit_cast<uint32_t>(gui.m_MaterImage->Fill()));
        for (const auto& plank : gui.Planks) {
            const auto& halves = *plank->Get<Tessarin::RandomPlank>();
            Add(static_cast<uint8_t>(halves.isLeftWood << 1 | halves.isRightWood));
        }
    }

    void AddProfile() {
        for (const auto& [key, value] : game_.GetPrefs().Entries()) {
            Add(key);
            std::visit([this](const auto& v) { Add(v); }, value);
        }
    }

    app::HeadlessGame& Game() { return game_; }
    GameGUIController& Gui() { return *GameGUIController::m_Instance; }
    uint64_t Hash() const { return hash_.Value(); }
    int slides = 0;

private:
    static app::HeadlessOptions Options() {
        app::HeadlessOptions options;
        options.dataDir = TESSARIN_DATA;
        options.seed = 20261225;
        options.version = "1.0";
        return options;
    }
    static app::BotOptions BotOptions() {
        app::BotOptions options;
        options.declinesRevives = false;
        return options;
    }
    template <class T> void Add(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            Add(static_cast<uint64_t>(value.size()));
            hash_.Add(value.data(), value.size());
        } else {
            hash_.Add(&value, sizeof value);
        }
    }

    app::HeadlessGame game_;
    app::DealReadingBot bot_;
    engine::Fnv1a hash_;
};

TEST(PinnedRun, ASeededRunWithAMissAReviveAndTwoBonusesHashesAsPinned) {
    PinnedRun run;
    app::HeadlessGame& game = run.Game();
    game.Launch(0, false);
    run.PlayUntil([] { return !Tessarin::MainMenuGUIController::m_Instance->m_LoadingPanel->ActiveSelf(); },
                  false, 3);
    Tessarin::MainMenuGUIController::m_Instance->Play();
    run.PlayUntil([] { return static_cast<bool>(GameGUIController::m_Instance); }, false, 3);

    // Past the first bonus (and its tutorial), then a metal half struck on purpose.
    run.PlayUntil(
        [&] {
            const GameGUIController& gui = run.Gui();
            const auto& plank = *gui.m_CurrentPlank;
            return gui.m_CurrentScore >= 150 && !gui.m_IsBonusModeActive && gui.bCanHit &&
                   !(plank.isLeftWood && plank.isRightWood);
        },
        true, 60);
    ASSERT_EQ(GameProps::m_UnlockedTotems, 0);
    game.Strike(run.Gui().m_CurrentPlank->isLeftWood);
    game.Frames(1);
    ASSERT_TRUE(GameProps::m_WaitingForRevive);
    ASSERT_TRUE(run.Gui().m_ReviveVideoButton->Child(0)->ActiveSelf()) << "no revive video was ready";

    const engine::Ref<GameGUIController> offered(&run.Gui());
    offered->WatchReviveVideo();
    run.PlayUntil([&] { return !offered && GameGUIController::m_Instance; }, false, 3);
    ASSERT_TRUE(GameProps::m_HasRevivedFromVideo);

    // Past the second bonus, then no more strikes: the meter runs empty, and with the video revive spent
    // and no coins for another the run ends.
    run.PlayUntil([&] { return run.Gui().m_CurrentScore >= 260 && !run.Gui().m_IsBonusModeActive; }, true,
                  60);
    ASSERT_EQ(GameProps::m_UnlockedTotems, 1);
    run.PlayUntil([] { return GameProps::m_IsGameOver; }, false, 10);
    const int32_t score = run.Gui().m_CurrentScore;
    ASSERT_EQ(run.Gui().m_MaterImage->Fill(), 0);
    ASSERT_EQ(Tessarin::InventoryController::m_GameData->m_Highscore, score);
    run.AddProfile();

    char hash[32];
    std::snprintf(hash, sizeof hash, "0x%016llx", static_cast<unsigned long long>(run.Hash()));
    EXPECT_EQ(run.Hash(), kPinnedHash)
        << "the pinned run now hashes to " << hash << " (score " << score << ", " << run.slides << " slides, "
        << Tessarin::InventoryController::m_GameData->m_CoinCount << " coins in the profile)";
}

} // namespace
