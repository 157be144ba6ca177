// A run's frames allocate nothing once the screen has started and every kind of strike, slide and bonus
// has happened once: strikes, slides, the meters, the labels and the bonus stages reuse what they have.
#include <gtest/gtest.h>

#include <cstddef>

#include "PlayGame.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "tests/support/AllocationCounter.h"

namespace Tessarin {
namespace {

using play_test::PlayGame;

// Strikes both sides of wooden and metal planks, in and out of bonus mode, for `frames` frames.
void Play(PlayGame& game, int frames) {
    GameGUIController& gui = game.Gui();
    for (int i = 0; i < frames; ++i) {
        if (gui.bCanHit) {
            const bool left = i % 2 == 0;
            // Metal only where it breaks.
            const bool metal = gui.m_IsBonusModeActive && i % 3 == 0;
            game.DealLowest(!(metal && left), !(metal && !left));
            if (left)
                game.StrikeLeft();
            else
                game.StrikeRight();
        }
        game.Step();
    }
}

TEST(PlayAllocationTest, FramesOfPlayAllocateNothingOnceWarm) {
    PlayGame game;
    game.prefs.SetBool("Tutorial", true);
    game.Launch();
    // As the main menu reads it on a first install: the first bonus stores the stage reached, and
    // later ones only overwrite the store's value.
    GameProps::m_UnlockedTotems = -1;
    GameGUIController& gui = game.Gui();
    // Short stages, so the counted stretch holds bonus starts and ends: 2 s bonuses (about 40 points at
    // full speed) 60 points apart.
    gui.BonusActivationScore = {40, 100, 160, 220, 280, 340, 400, 460, 520, 580, 640, 700};
    gui.BonusTime.assign(12, 2);

    Play(game, 60 * 6); // through the first bonus
    ASSERT_GE(gui.CurrentBonusIndex, 1);
    const int score = gui.m_CurrentScore;
    const int stage = gui.CurrentBonusIndex;

    test_support::AllocationCounter counter;
    Play(game, 60 * 20);
    const std::size_t allocations = counter.Count();
    EXPECT_EQ(allocations, 0u);

    // The counted frames did the work: strikes, slides and further bonus stages.
    EXPECT_GE(gui.m_CurrentScore - score, 100);
    EXPECT_GE(gui.CurrentBonusIndex - stage, 3);
    EXPECT_FALSE(GameProps::m_IsGameOver);
}

} // namespace
} // namespace Tessarin
