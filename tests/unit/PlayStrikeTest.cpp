/*
 * Plays the strike rules through a whole running game: a test launches it, deals the lowest plank
 * with a wooden or metal half on each side, queues taps or keys, and steps frames before reading
 * the results. Input only takes effect in the step that follows it, so the order deal, queue, step
 * matters. Results come from the score, the particle and sound counters, and the static flags in
 * GameProps that tell an ended run from one waiting for a revive. Where several cases run in one
 * test, each builds its own PlayGame so that no score or counter carries over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlayGame.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "profile/InventoryController.h"

namespace Tessarin {
namespace {

using play_test::PlayGame;

class PlayStrikeTest : public testing::Test {
protected:
    // The preference is stored before the game starts, so the launch already finds it. Tests that
    // build their own PlayGame repeat these two steps in the same order.
    void Launch(int width = 1080) {
        game.prefs.SetBool("Tutorial", true);
        game.Launch(width, 1920);
    }
    GameGUIController& Gui() { return game.Gui(); }
    int LeftWoodHits() { return game.ParticlePlays("LeftWoodPlankHit"); }
    int RightWoodHits() { return game.ParticlePlays("RightWoodPlankHit"); }
    // Writes straight into the static profile record, so the tests call it after Launch and before
    // the strike whose outcome depends on the coins.
    void GiveCoins(int32_t coins) { InventoryController::m_GameData->m_CoinCount = coins; }

    PlayGame game;
};

// A tap strikes right only when x is greater than the integer half of the width. At width 1081
// that half is 540, so 540.5 goes right; with a fractional half of 540.5 the same tap would land
// on the left.
TEST_F(PlayStrikeTest, TheSideOfATapIsSplitAtHalfTheWidthInWholePixels) {
    struct Case {
        int width;
        float x;
        bool right;
    };
    const Case cases[] = {
        {1081, 540, false}, // half of 1081 is 540: exactly there strikes the left half
        {1081, 540.5f, true}, {1081, 541, true}, {1080, 540, false}, {1080, 0, false}, {1080, 1079, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, tap at " + std::to_string(c.x));
        PlayGame fresh;
        fresh.prefs.SetBool("Tutorial", true);
        fresh.Launch(c.width, 1920);
        // Both halves are wood, so a strike on either side scores. Only the particle counts below
        // can tell which side was hit.
        fresh.DealLowest(true, true);
        fresh.Tap(c.x, 500);
        fresh.Step();
        EXPECT_EQ(fresh.ParticlePlays("RightWoodPlankHit"), c.right ? 1 : 0);
        EXPECT_EQ(fresh.ParticlePlays("LeftWoodPlankHit"), c.right ? 0 : 1);
        EXPECT_EQ(fresh.Gui().m_CurrentScore, 1);
    }
}

// Both inputs wait in the same frame and both halves are wood. If the key were handled first, the
// left half would be hit instead; if the slide did not block it, the score would be 2.
TEST_F(PlayStrikeTest, ATapComesBeforeAKeyAndItsSlideRefusesTheKey) {
    Launch();
    game.DealLowest(true, true);
    game.StrikeRight();
    game.Key(engine::Key::Left);
    game.Step();
    EXPECT_EQ(Gui().m_CurrentScore, 1);
    EXPECT_EQ(RightWoodHits(), 1);
    EXPECT_EQ(LeftWoodHits(), 0) << "the key struck during the tap's slide";
}

// The left side wins whatever the queue order: the second and third pairs queue the right key
// first and still strike left. Mixing letters and arrows shows that A and Left count as one side,
// D and Right as the other.
TEST_F(PlayStrikeTest, KeysForBothSidesInOneFrameStrikeOnlyTheLeft) {
    const engine::Key pairs[][2] = {{engine::Key::Left, engine::Key::Right},
                                    {engine::Key::D, engine::Key::A},
                                    {engine::Key::Right, engine::Key::A}};
    for (const auto& keys : pairs) {
        PlayGame fresh;
        fresh.prefs.SetBool("Tutorial", true);
        fresh.Launch();
        // A metal right half: a right strike would end the run.
        fresh.DealLowest(true, false);
        fresh.Key(keys[0]);
        fresh.Key(keys[1]);
        fresh.Step();
        EXPECT_EQ(fresh.Gui().m_CurrentScore, 1);
        EXPECT_EQ(fresh.ParticlePlays("LeftWoodPlankHit"), 1);
        EXPECT_FALSE(GameProps::m_IsGameOver);
    }
}

TEST_F(PlayStrikeTest, ASecondFingerDoesNotStrikeWhileTheFirstIsHeld) {
    Launch();
    using Kind = engine::Input::PointerEvent::Kind;
    engine::Input& input = game.Engine().GetInput();
    // The first finger strikes the left half and stays down.
    game.DealLowest(true, true);
    // Finger 0 goes down at x 200, left of the half at 540. No release is queued for it anywhere
    // in this test, so it still counts as held when the second finger arrives.
    input.QueuePointer(Kind::Down, 0, 200, 1000);
    game.Step();
    // Frames run on until bMoveEnd is false, so that the second touch is not refused merely
    // because the first strike's slide is still running.
    while (Gui().bMoveEnd)
        game.Step();
    ASSERT_EQ(Gui().m_CurrentScore, 1);
    // A second finger on a metal right half: no strike, so no end of the run.
    game.DealLowest(true, false);
    // At x 900 this touch would hit the metal half if it were accepted, and the flags checked
    // below would show the ended run.
    input.QueuePointer(Kind::Down, 1, 900, 1000);
    game.Step();
    EXPECT_EQ(Gui().m_CurrentScore, 1);
    EXPECT_EQ(RightWoodHits() + game.ParticlePlays("RightMetalPlankHit"), 0);
    EXPECT_FALSE(GameProps::m_IsGameOver);
    EXPECT_FALSE(GameProps::m_WaitingForRevive);
}

TEST_F(PlayStrikeTest, TheFirstMetalStrikeHidesTheHintMarksThePlankAndEndsTheRunWithoutCoins) {
    Launch();
    GiveCoins(0);
    // The hint has to be visible first, otherwise finding it hidden after the strike would prove
    // nothing.
    ASSERT_TRUE(Gui().m_TapTap->ActiveSelf());
    game.DealLowest(false, true);
    game.StrikeLeft();
    game.Step();
    EXPECT_FALSE(Gui().m_TapTap->ActiveSelf());
    EXPECT_EQ(Gui().m_CurrentScore, 0);
    // The struck plank is still the current one after the step, so its changed picture can be read
    // here.
    EXPECT_EQ(Gui().m_CurrentPlank->Object().Child(1)->Get<engine::Image>()->picture.name,
              "plank_metal_bump.svg");
    EXPECT_EQ(game.ParticlePlays("LeftMetalPlankHit"), 1);
    EXPECT_EQ(game.audio.plays["MetalPlankHit"], 1);
    // No coins and no video: no revive is possible.
    EXPECT_TRUE(GameProps::m_IsGameOver);
    EXPECT_FALSE(GameProps::m_WaitingForRevive);
    EXPECT_FALSE(Gui().m_ReviveMenu->ActiveSelf());
    // The scene is cleared either way.
    EXPECT_FALSE(Gui().m_Score->Object().ActiveSelf());
    EXPECT_FALSE(Gui().m_Coin->Object().ActiveSelf());
    EXPECT_FALSE(Gui().m_Makivara->ActiveSelf());
    EXPECT_FALSE(Gui().m_Torii->ActiveSelf());
    EXPECT_FALSE(Gui().Planks.front()->Parent()->ActiveSelf());
}

TEST_F(PlayStrikeTest, WhenCoinsPayForARevivalTheOfferOpensAndNothingScoresBehindIt) {
    Launch();
    // Exactly the price, which shows that a balance equal to it is enough to open the offer.
    GiveCoins(20); // the first revive's price
    game.DealLowest(false, true);
    game.StrikeLeft();
    // The tap is handled before the key, so the offer is already open when the key's turn comes.
    // The right half is wood, so an accepted key would raise the score to 1.
    game.Key(engine::Key::Right); // the same frame: the wooden right half
    game.Step();
    EXPECT_TRUE(GameProps::m_WaitingForRevive);
    EXPECT_FALSE(GameProps::m_IsGameOver);
    EXPECT_TRUE(Gui().m_ReviveMenu->ActiveSelf());
    EXPECT_TRUE(Gui().m_SecondaryCanvasBackground->ActiveSelf());
    EXPECT_EQ(Gui().m_CurrentScore, 0) << "a key struck behind the revive offer";
    EXPECT_EQ(RightWoodHits(), 0);

    // While the offer is open the screen stands still and strikes are refused, also called directly.
    const float fill = Gui().m_MaterImage->Fill();
    const int sounds = game.audio.total;
    // Forced on so that the slide flag cannot be what refuses the strikes. Only the open offer is
    // left to do it.
    Gui().bCanHit = true;
    Gui().Hit(1);
    game.StrikeRight();
    game.Run(1);
    EXPECT_EQ(Gui().m_CurrentScore, 0);
    EXPECT_EQ(game.audio.total, sounds);
    EXPECT_EQ(Gui().m_MaterImage->Fill(), fill);
}

// Runs eight combinations: two kinds of run, two meter levels and two input devices.
TEST_F(PlayStrikeTest, AStrikeThatEndsTheRunEndsThatFramesStep) {
    // Nothing of the frame runs behind the ending strike: no drain, and with the meter empty in the
    // same frame no second end of the run.
    for (bool tournament : {false, true})
        for (float meter : {0.5f, 0.f})
            for (bool byKey : {false, true}) {
                SCOPED_TRACE(std::string(tournament ? "tournament" : "regular") + " run, meter " +
                             std::to_string(meter) + (byKey ? ", a key" : ", a tap"));
                PlayGame fresh;
                fresh.prefs.SetBool("Tutorial", true);
                fresh.Launch();
                // Enough coins for a revive, so the missing offer in a tournament comes from the
                // kind of run and not from an empty purse.
                InventoryController::m_GameData->m_CoinCount = 500;
                GameProps::m_IsMESTournament = tournament;
                GameGUIController& gui = fresh.Gui();
                // One scored strike comes first because the meter holds while the hint is shown.
                // Without it, an unchanged meter below would say nothing about the skipped drain.
                fresh.ScoreOne();
                gui.m_MaterImage->SetFill(meter);
                fresh.DealLowest(false, false);
                if (byKey)
                    fresh.Key(engine::Key::A);
                else
                    fresh.StrikeLeft();
                fresh.Step();
                // Compared exactly, so even a single frame's drain from 0.5 fails. The 0 case
                // would show a second end of the run, which would set both flags instead of one.
                EXPECT_EQ(gui.m_MaterImage->Fill(), meter) << "the meter drained behind the ending strike";
                EXPECT_EQ(GameProps::m_IsGameOver, tournament);
                EXPECT_EQ(GameProps::m_WaitingForRevive, !tournament) << "a tournament run has no revive";
                EXPECT_EQ(gui.m_ReviveMenu->ActiveSelf(), !tournament);
                EXPECT_EQ(gui.m_Makivara->ActiveSelf(), tournament) << "a tournament run keeps its scene";
                EXPECT_EQ(gui.m_CurrentScore, 1);
            }
}

TEST_F(PlayStrikeTest, TheRunEndsInTheFrameAfterTheMeterReachesZero) {
    Launch();
    game.ScoreOne();
    GameGUIController& gui = Gui();
    ASSERT_GT(gui.m_MaterImage->Fill(), 0.9f);
    // One frame drains the whole meter: the empty test of that frame ran before the drain.
    gui.m_PunchMaterDecreaseSpeed.assign(gui.m_PunchMaterDecreaseSpeed.size(), 60.f);
    game.Step();
    // The first step sees a meter above 0.9, finds it not empty, then drains it to 0, where it
    // stops. The second step sees 0 at its start and ends the run.
    EXPECT_EQ(gui.m_MaterImage->Fill(), 0);
    EXPECT_FALSE(GameProps::m_IsGameOver);
    game.Step();
    EXPECT_TRUE(GameProps::m_IsGameOver) << "no coins, no video: the run is over";
}

TEST_F(PlayStrikeTest, TheMeterHoldsWhileTheHintIsShown) {
    Launch();
    // No strike is made, so the hint stays up for the whole run. A draining meter would fall below
    // 1 here.
    game.Run(5);
    EXPECT_EQ(Gui().m_MaterImage->Fill(), 1);
    EXPECT_FALSE(GameProps::m_IsGameOver);
}

TEST_F(PlayStrikeTest, RefusedStrikesHaveNoEffectAtAll) {
    struct Case {
        const char* name;
        // Sets up a single reason for refusal, so each case shows that its own condition is enough
        // without help from the others.
        std::function<void(GameGUIController&)> hold;
    };
    const Case cases[] = {
        {"during a slide", [](GameGUIController& gui) { gui.bCanHit = false; }},
        {"behind the tutorial panel", [](GameGUIController& gui) { gui.TutorialMenu->SetActive(true); }},
        {"behind the loading panel", [](GameGUIController& gui) { gui.m_LoadingMenu->SetActive(true); }},
        {"after the game over", [](GameGUIController&) { GameProps::m_IsGameOver = true; }},
        {"behind the revive offer", [](GameGUIController&) { GameProps::m_WaitingForRevive = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayGame fresh;
        fresh.prefs.SetBool("Tutorial", true);
        fresh.Launch();
        GameGUIController& gui = fresh.Gui();
        // Metal on both sides makes an accepted strike easy to notice: it would hide the hint,
        // play a sound and particles, and end the run.
        fresh.DealLowest(false, false);
        // Half full, so a refill would show as well as a drop. At a full meter a refill could go
        // unnoticed.
        gui.m_MaterImage->SetFill(0.5f);
        const int sounds = fresh.audio.total;
        c.hold(gui);
        // Hit is called directly and no frame is stepped afterwards, so neither the drain nor the
        // input handling can affect the values compared below.
        gui.Hit(0);
        gui.Hit(1);
        EXPECT_EQ(gui.m_CurrentScore, 0);
        EXPECT_EQ(gui.m_MaterImage->Fill(), 0.5f);
        EXPECT_EQ(fresh.audio.total, sounds);
        EXPECT_EQ(fresh.ParticlePlays("LeftMetalPlankHit") + fresh.ParticlePlays("RightMetalPlankHit"), 0);
        EXPECT_TRUE(gui.m_TapTap->ActiveSelf()) << "a refused strike hid the hint";
        EXPECT_TRUE(gui.m_Makivara->ActiveSelf()) << "a refused strike ended the run";
    }
}

// The hands are crossed: the left button swings the right hand while the wood particles play on
// the left, and the other way round. Each call adds one hit sound and one break sound, hence 2 of
// each after both, and the score stays at 0 because this path only plays feedback.
TEST_F(PlayStrikeTest, MenuButtonStrikesPlayTheirSidesFeedback) {
    Launch();
    Gui().PlayLeftButtonHit();
    EXPECT_EQ(Gui().m_RightHand->State(), "Hit");
    EXPECT_EQ(LeftWoodHits(), 1);
    Gui().PlayRightButtonHit();
    EXPECT_EQ(Gui().m_LeftHand->State(), "Hit");
    EXPECT_EQ(RightWoodHits(), 1);
    EXPECT_EQ(game.audio.plays["WoodPlankHit"], 2);
    EXPECT_EQ(game.audio.plays["WoodPlankBreak"], 2);
    EXPECT_EQ(Gui().m_CurrentScore, 0);
}

} // namespace
} // namespace Tessarin
