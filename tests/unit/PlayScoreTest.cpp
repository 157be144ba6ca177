/*
 * Checks what a scored strike changes and how a bonus stage begins, runs and ends. Tests launch
 * the play screen, replace its stage tables with short ones, then strike planks and step frames
 * until a state appears. A bonus starts when the score equals the current stage's threshold; its
 * effects follow half a second later, and its end sets the stage and m_Step for the next one.
 * Times are measured on the game clock, so the tolerances allow for a few frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "PlayGame.h"
#include "engine/Animator.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RandomPlank.h"
#include "profile/InventoryController.h"

namespace Tessarin {
namespace {

using play_test::PlayGame;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Each test gets its own game, but GameProps and InventoryController hold static values that
// outlive it. Launch therefore sets the ones these tests depend on.
class PlayScoreTest : public testing::Test {
protected:
    // The game's layout with short stages: thresholds 3 and 6, bonuses of 8 and 2 seconds.
    void Launch(bool tutorialSeen = true) {
        // Without this key, reaching the first threshold opens the tutorial and delays the bonus.
        if (tutorialSeen)
            game.prefs.SetBool("Tutorial", true);
        game.Launch();
        GameProps::m_UnlockedTotems = -1; // as the main menu reads it on a first install
        // Set after the launch, since loading the screen fills these fields from the layout. The
        // lists run in parallel, one entry per stage.
        Gui().BonusActivationScore = {3, 6};
        Gui().BonusTime = {8, 2};
        // With no draining, a test can run for many seconds without striking and keep its punch
        // meter.
        Gui().m_PunchMaterDecreaseSpeed = {0, 0};
        // One strike's share of the progress meter for a threshold of 3; the launch had set it for
        // the layout's own threshold.
        GameProps::m_Step = 1.0f / 3;
    }
    GameGUIController& Gui() { return game.Gui(); }
    float Progress() { return Gui().BonusMaterGreen->Fill(); }
    float TimeLeft() { return Gui().BonusMaterRed->Fill(); }
    const std::string& AnimalState() { return Gui().BonusAnimal->Get<engine::Animator>()->State(); }
    // Runs frames until the condition holds; the game time it took.
    template <class F> double RunUntil(F done, double limit = 30) {
        // The condition is tested before each step, so one that already holds gives 0. Reaching
        // the limit isn't reported as a failure: callers notice it from the returned time or from
        // their next check.
        const double start = game.Engine().GetTime().game;
        while (!done() && game.Engine().GetTime().game - start < limit)
            game.Step();
        return game.Engine().GetTime().game - start;
    }

    PlayGame game;
};

TEST_F(PlayScoreTest, AScoredStrikeFillsTheMeterCountsAPointAndEarnsAFractionOfACoin) {
    Launch();
    Gui().m_MaterImage->SetFill(0.05f);
    game.ScoreOne();
    EXPECT_EQ(Gui().m_MaterImage->Fill(), 1) << "the default refill of 2 fills the meter whatever its level";
    // The label is read before each of the nine further strikes, so it must still show 0 after
    // nine points. The bounds below allow 0.03 to 0.1 coins a strike on average, and nine times
    // 0.1 is 0.9, which is cut to 0.
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(Gui().m_Coin->text, "0");
        game.ScoreOne();
    }
    EXPECT_EQ(Gui().m_CurrentScore, 10);
    EXPECT_EQ(Gui().m_Score->text, "10");
    EXPECT_GE(InventoryController::m_GameplayCoins, 0.3f - 1e-6f);
    EXPECT_LE(InventoryController::m_GameplayCoins, 1.0f + 1e-6f);
    EXPECT_EQ(Gui().m_Coin->text, InventoryController::m_GameplayCoins >= 1 ? "1" : "0");
}

TEST_F(PlayScoreTest, ABonusRunsItsStageFromThresholdToTheNextStage) {
    Launch();
    game.ScoreOne();
    game.ScoreOne();
    EXPECT_FLOAT_EQ(Progress(), 2.0f / 3);
    EXPECT_FALSE(Gui().m_IsBonusModeActive);

    game.ScoreOne(); // the threshold, by equality
    EXPECT_TRUE(Gui().m_IsBonusModeActive);
    EXPECT_FLOAT_EQ(Progress(), 2.0f / 3) << "the threshold strike does not move the progress meter";
    EXPECT_EQ(GameProps::m_UnlockedTotems, 0);
    // The default of -7 tells a missing key apart from a stored 0 or -1.
    EXPECT_EQ(game.prefs.GetInt("UnlockedTotems", -7), 0);
    EXPECT_EQ(game.ParticlePlays("BonusStart"), 1);
    EXPECT_EQ(game.audio.plays["BonusStart"], 1);

    // Half a second after the threshold: the meters, the loop and the figure.
    RunUntil([&] { return TimeLeft() > 0; });
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(game.audio.plays["BonusLoop"], 1);
    EXPECT_EQ(AnimalState(), "BonusStart_Anim");

    // Metal breaks in bonus mode.
    game.DealLowest(false, true);
    game.StrikeLeft();
    game.Step();
    EXPECT_EQ(Gui().m_CurrentScore, 4);
    EXPECT_EQ(game.ParticlePlays("LeftMetalPlankBreak"), 1);
    EXPECT_EQ(game.audio.plays["MetalPlankBreak"], 1);
    EXPECT_FALSE(GameProps::m_IsGameOver);

    // The countdown 3 s before the end; the end 8 s after the effects began.
    const double countDown = RunUntil([&] { return Gui().m_CountDown->State() == "BonusCountDown_Anim"; });
    EXPECT_NEAR(countDown, 5, 0.05);
    // With 3 of the 8 seconds left the meter stands near 3/8 = 0.375.
    EXPECT_GT(TimeLeft(), 0.3f);
    const double end = RunUntil([&] { return !Gui().m_IsBonusModeActive; });
    EXPECT_NEAR(end, 3, 0.05);
    EXPECT_EQ(Gui().CurrentBonusIndex, 1);
    // The bonus ends at a score of 4 and the next threshold is 6, so two more strikes have to fill
    // the meter.
    EXPECT_FLOAT_EQ(GameProps::m_Step, 1.0f / (6 - 4));
    EXPECT_EQ(AnimalState(), "Bonus_Idle_Anim");
    EXPECT_EQ(Gui().BonusAnimal->Get<engine::Image>()->picture.name, "animal_monkey_silver.svg");
    EXPECT_EQ(game.audio.plays["BonusEnd"], 1);
    for (const auto& plank : Gui().Planks)
        EXPECT_TRUE(plank->Get<RandomPlank>()->isLeftWood && plank->Get<RandomPlank>()->isRightWood);
    // The time meter steps on real time by 1/T of a tenth: empty within a step of the end. (In integers
    // its step would be 0 and it would never empty.)
    EXPECT_LT(TimeLeft(), 0.02f);
    const double empty = RunUntil([&] { return TimeLeft() == 0; }, 1);
    EXPECT_LT(empty, 0.15);
}

TEST_F(PlayScoreTest, TheFirstBonusEverWaitsBehindTheTutorialWithTheRunHeld) {
    Launch(false);
    game.ScoreOne();
    game.ScoreOne();
    // ScoreOne can't be used for this strike: it steps until the slide ends, and the tutorial
    // holds the slide, so it would loop forever.
    game.DealLowest(true, true);
    game.StrikeLeft();
    game.Step();
    EXPECT_TRUE(Gui().TutorialMenu->ActiveSelf());
    EXPECT_TRUE(game.prefs.GetBool("Tutorial", false));
    EXPECT_FALSE(Gui().m_IsBonusModeActive);

    // Draining is switched on here so that an unchanged meter proves the hold and not a speed of
    // 0.
    Gui().m_PunchMaterDecreaseSpeed = {1, 1};
    const float meter = Gui().m_MaterImage->Fill();
    const float column = Gui().Planks[1]->position.y;
    game.Run(1.9);
    // Forced open and struck directly, so the tutorial's hold is what must refuse the strike, not
    // the unfinished slide.
    Gui().bCanHit = true;
    Gui().Hit(0);
    EXPECT_EQ(Gui().m_CurrentScore, 3) << "a strike behind the tutorial";
    EXPECT_EQ(Gui().m_MaterImage->Fill(), meter) << "the meter drained behind the tutorial";
    EXPECT_EQ(Gui().Planks[1]->position.y, column) << "the slide went on behind the tutorial";
    Gui().bCanHit = false;

    const double rest = RunUntil([&] { return Gui().m_IsBonusModeActive; });
    // The tutorial lasts 2 s, of which 1.9 have run.
    EXPECT_NEAR(rest, 0.1, 0.02);
    EXPECT_FALSE(Gui().TutorialMenu->ActiveSelf());
}

TEST_F(PlayScoreTest, AShortStageShowsItsCountdownAtOnce) {
    Launch();
    // Shorter than the countdown's 3 s lead, so its start time of 2 - 3 = -1 s is already past
    // when the effects begin. It appears one frame after the meter fills.
    Gui().BonusTime = {2, 2};
    for (int i = 0; i < 3; ++i)
        game.ScoreOne();
    RunUntil([&] { return TimeLeft() > 0; });
    EXPECT_NE(Gui().m_CountDown->State(), "BonusCountDown_Anim");
    game.Step();
    EXPECT_EQ(Gui().m_CountDown->State(), "BonusCountDown_Anim");
    EXPECT_NEAR(RunUntil([&] { return !Gui().m_IsBonusModeActive; }), 2, 0.05);
}

TEST_F(PlayScoreTest, AThresholdPassedDuringABonusNeverStartsOne) {
    struct Case {
        const char* name;
        int strikesInBonus; // the next threshold is 6: the bonus ends at 3 + strikes
        float progressAfter;
    };
    const Case cases[] = {
        {"passed: a negative step keeps the meter empty", 5, 0},
        {"met exactly: an infinite step shows it full", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayGame fresh;
        fresh.prefs.SetBool("Tutorial", true);
        fresh.Launch();
        GameGUIController& gui = fresh.Gui();
        gui.BonusActivationScore = {3, 6};
        gui.BonusTime = {8, 8};
        gui.m_PunchMaterDecreaseSpeed = {0, 0};
        // The slides take a few frames each, so all these strikes land well within the 8 s bonus.
        // With 5 strikes it ends at 8 and the step is 1 / (6 - 8) = -0.5; with 3 it ends at 6 and
        // the step is 1 / 0, infinite.
        for (int i = 0; i < 3 + c.strikesInBonus; ++i)
            fresh.ScoreOne();
        // Half a second before the effects, 8 s of bonus and a little slack.
        fresh.Run(8.6);
        ASSERT_FALSE(gui.m_IsBonusModeActive);
        ASSERT_EQ(gui.CurrentBonusIndex, 1);
        // The score is already at or past 6 and moves on from there, so it can't equal the
        // threshold again.
        for (int i = 0; i < 10; ++i)
            fresh.ScoreOne();
        fresh.Run(1);
        EXPECT_FALSE(gui.m_IsBonusModeActive);
        EXPECT_EQ(fresh.ParticlePlays("BonusStart"), 1);
        EXPECT_EQ(gui.BonusMaterGreen->Fill(), c.progressAfter);
    }
}

TEST_F(PlayScoreTest, AfterTheLastStagesBonusTheStageStaysAndNoBonusFollows) {
    Launch();
    // With a single stage there is no next index to move to. The five strikes after the bonus take
    // the score from 3 to 8 and don't meet the threshold again.
    Gui().BonusActivationScore = {3};
    for (int i = 0; i < 3; ++i)
        game.ScoreOne();
    game.Run(8.6);
    EXPECT_FALSE(Gui().m_IsBonusModeActive);
    EXPECT_EQ(Gui().CurrentBonusIndex, 0);
    for (int i = 0; i < 5; ++i)
        game.ScoreOne();
    EXPECT_FALSE(Gui().m_IsBonusModeActive);
    EXPECT_EQ(GameProps::m_UnlockedTotems, 0);
}

TEST_F(PlayScoreTest, ScoreAndCoinsHoldAtThe32BitLimits) {
    Launch();
    Gui().m_CurrentScore = kIntMax;
    // Above the largest 32-bit integer, so the label has to be clamped when the coins are turned
    // into a whole number.
    InventoryController::m_GameplayCoins = 3e9f;
    game.ScoreOne();
    EXPECT_EQ(Gui().m_CurrentScore, kIntMax);
    EXPECT_EQ(Gui().m_Score->text, "2147483647");
    EXPECT_EQ(Gui().m_Coin->text, "2147483647");

    // The distance to the next threshold is taken without wrapping.
    Gui().BonusActivationScore = {1, kIntMax};
    Gui().CurrentBonusIndex = 0;
    // The distance is 2147483647 + 2 = 2147483649. Wrapped to 32 bits it would be -2147483647 and
    // the step negative.
    Gui().m_CurrentScore = -2;
    Gui().DisableBonusMode();
    EXPECT_GT(GameProps::m_Step, 0);
    EXPECT_FLOAT_EQ(GameProps::m_Step, static_cast<float>(1.0 / 2147483649.0));
}

} // namespace
} // namespace Tessarin
