/*
 * Plays the headless game and checks how the column of planks moves and how its planks are dealt.
 * A strike sends the bottom plank to the back of Planks, and the rest slide down one slot while
 * bMoveEnd is true. The slide tests compare heights exactly, so rounding left over from many small
 * moves would fail them. The deal tests redeal a plank directly or record what recycling deals,
 * and the last test follows the pictures of the two halves.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "PlayGame.h"
#include "engine/Image.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/RandomPlank.h"

namespace Tessarin {
namespace {

using play_test::PlayGame;

std::vector<float> Heights(GameGUIController& gui) {
    std::vector<float> heights;
    for (const auto& plank : gui.Planks)
        heights.push_back(plank->position.y);
    return heights;
}

// Gives {left is wood, right is wood} per plank, bottom first. Plain bools let two games be
// compared after their planks are gone.
std::vector<std::array<bool, 2>> Column(GameGUIController& gui) {
    std::vector<std::array<bool, 2>> halves;
    for (const auto& plank : gui.Planks) {
        auto* p = plank->Get<RandomPlank>();
        halves.push_back({p->isLeftWood, p->isRightWood});
    }
    return halves;
}

struct RecycleCase {
    const char* name;
    std::filesystem::path data;
    std::vector<float> heights; // bottom first, after one recycling
    int slideFrames;            // frames of 1/60 s from the strike to the end of the slide
};

TEST(PlankColumnTest, ARecyclingSnapsEveryPlankToItsSlotAndPutsTheStruckOneOnTop) {
    const RecycleCase cases[] = {
        // The game's tuning makes a slide feel instant.
        {"five planks", PlayGame::GameData(), {345, 756, 1167, 1578, 1986}, 4},
        // The code's default speed of 50 units a second: 411 units take about 8.2 s.
        {"two planks", PlayGame::TwoPlanks(), {345, 1986}, 494},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayGame game(c.data);
        game.prefs.SetBool("Tutorial", true);
        game.Launch();
        GameGUIController& gui = game.Gui();
        // A slow slide outlasts the punch meter: keep it full.
        gui.m_PunchMaterDecreaseSpeed.assign(gui.m_PunchMaterDecreaseSpeed.size(), 0.f);
        ASSERT_EQ(gui.Planks.size(), c.heights.size());
        EXPECT_EQ(gui.currentPlankY, 345);
        // Taken before the strike, because recycling reorders Planks; the pointers then show that
        // the same objects moved rather than new ones appearing.
        engine::GameObject* struck = gui.Planks.front().Get();
        engine::GameObject* next = gui.Planks[1].Get();

        game.DealLowest(true, true);
        game.StrikeLeft();
        int frames = 0;
        // The strike is input for the next frame, so bMoveEnd is still false here and a plain
        // while loop would stop before the first step. The cap of 1000 frames turns a slide that
        // doesn't end into a failed count instead of a hang.
        do {
            game.Step();
            ++frames;
            // Despite its name, bMoveEnd is true while the column is still sliding, and strikes
            // are refused for exactly that time.
            EXPECT_EQ(gui.bCanHit, !gui.bMoveEnd);
        } while (gui.bMoveEnd && frames < 1000);
        // At 50 units a second a frame moves 50/60 of a unit, so 411 units need 493.2 frames and
        // the slide ends in the 494th.
        EXPECT_EQ(frames, c.slideFrames);

        EXPECT_EQ(Heights(gui), c.heights);
        for (const auto& plank : gui.Planks)
            EXPECT_EQ(plank->position.x, 540);
        EXPECT_EQ(gui.Planks.back().Get(), struck);
        EXPECT_EQ(gui.Planks.front().Get(), next);
        EXPECT_EQ(&gui.m_CurrentPlank->Object(), next);
        EXPECT_TRUE(gui.bCanHit);
    }
}

TEST(PlankColumnTest, AFrameLongEnoughToOvershootEndsTheSlideOnExactHeights) {
    PlayGame game;
    game.prefs.SetBool("Tutorial", true);
    game.Launch();
    GameGUIController& gui = game.Gui();
    gui.m_MoveDownSpeed = 1000; // 333 units in the longest frame the engine allows
    game.DealLowest(true, true);
    game.StrikeLeft();
    game.StepOnce(1.0 / 3.0);
    ASSERT_TRUE(gui.bMoveEnd) << "the strike's frame moves the column by less than a slot";
    // Two frames move 666 units against a slot of 411. Without the snap the planks would rest 255
    // units too low.
    game.StepOnce(1.0 / 3.0); // 255 units past the slot
    EXPECT_FALSE(gui.bMoveEnd);
    EXPECT_EQ(Heights(gui), (std::vector<float>{345, 756, 1167, 1578, 1986}));
}

TEST(PlankColumnTest, DealsNeverShowTwoMetalHalvesAndFollowTheDealOdds) {
    PlayGame game;
    game.Launch();
    // No strike follows, so this stays the lowest plank and CreatePlank redeals it in place.
    RandomPlank& plank = *game.Gui().m_CurrentPlank;
    constexpr int kDeals = 200000;
    int leftMetal = 0, rightMetal = 0, bothWood = 0;
    for (int i = 0; i < kDeals; ++i) {
        plank.CreatePlank();
        ASSERT_TRUE(plank.isLeftWood || plank.isRightWood) << "deal " << i;
        leftMetal += !plank.isLeftWood;
        rightMetal += !plank.isRightWood;
        bothWood += plank.isLeftWood && plank.isRightWood;
    }
    // Seeded, so the counts are fixed; the tolerance is still ten standard deviations wide.
    EXPECT_NEAR(leftMetal / double(kDeals), 0.30, 0.01);
    // The three shares add up to 1 because no deal is metal on both sides. They fit a right half
    // that turns metal in 0.3 of the deals whose left half is wood: 0.7 * 0.3 = 0.21, and 0.7 *
    // 0.7 = 0.49 for all wood.
    EXPECT_NEAR(rightMetal / double(kDeals), 0.21, 0.01);
    EXPECT_NEAR(bothWood / double(kDeals), 0.49, 0.01);
}

TEST(PlankColumnTest, TheSameSeedDealsTheSameColumns) {
    auto columns = [](int32_t seed) {
        PlayGame game(PlayGame::GameData(), seed);
        game.prefs.SetBool("Tutorial", true);
        game.Launch();
        std::vector<std::array<bool, 2>> dealt = Column(game.Gui());
        for (int i = 0; i < 20; ++i) {
            // Every strike scores: the bottom plank is turned to wood before it is struck.
            game.ScoreOne();
            // ScoreOne returns after the slide, so the back of the column is the plank just
            // recycled. Five starting planks and 20 strikes give 25 entries.
            dealt.push_back(Column(game.Gui()).back());
        }
        return dealt;
    };
    EXPECT_EQ(columns(12345), columns(12345));
    // Guards against a seed that is ignored, which the equality above would not notice.
    EXPECT_NE(columns(12345), columns(1));
}

TEST(PlankColumnTest, TheBumpMarksTheMetalHalfAndAllWoodRestoresBothPictures) {
    PlayGame game;
    game.Launch();
    RandomPlank& plank = *game.Gui().m_CurrentPlank;
    // Child 0 is the right half and child 1 the left, the reverse of the argument order of
    // ShowHalves.
    auto right = [&] { return plank.Object().Child(0)->Get<engine::Image>()->picture.name; };
    auto left = [&] { return plank.Object().Child(1)->Get<engine::Image>()->picture.name; };

    plank.ShowHalves(true, false);
    plank.SetBumpSprite();
    EXPECT_EQ(right(), "plank_metal_bump.svg");
    EXPECT_EQ(left(), "plank_wood.svg");
    // Dealing again also replaces the bump picture left on the right half, which is why the right
    // half must show plain wood below.
    plank.ShowHalves(false, true);
    plank.SetBumpSprite();
    EXPECT_EQ(left(), "plank_metal_bump.svg");
    EXPECT_EQ(right(), "plank_wood.svg");
    EXPECT_FALSE(plank.isLeftWood) << "the bump changes the picture only";

    game.Gui().MakeAllWood();
    for (const auto& p : game.Gui().Planks) {
        EXPECT_TRUE(p->Get<RandomPlank>()->isLeftWood && p->Get<RandomPlank>()->isRightWood);
        EXPECT_EQ(p->Child(0)->Get<engine::Image>()->picture.name, "plank_wood.svg");
        EXPECT_EQ(p->Child(1)->Get<engine::Image>()->picture.name, "plank_wood.svg");
    }
}

} // namespace
} // namespace Tessarin
