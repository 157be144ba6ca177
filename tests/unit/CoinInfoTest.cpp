/*
 * Runs the coin counter inside the headless game on the fixture screen. The tests change the
 * profile's coin count or call the counter directly, advance game time, then read the label, the
 * child objects and the blink animator. The profile is reached through static members of
 * InventoryController, so one must be loaded, by Launch or by hand, before its coins are set.
 */
#include <gtest/gtest.h>

#include "CuesGame.h"
#include "engine/Animator.h"
#include "engine/Label.h"
#include "profile/CoinInfo.h"
#include "profile/InventoryController.h"

namespace Tessarin {
namespace {

class CoinInfoTest : public testing::Test {
protected:
    CoinInfo& Counter() { return game.Get<CoinInfo>(); }
    engine::Animator& Blinker() { return *game.Object("Canvas/CoinCounter").Get<engine::Animator>(); }

    cues_test::CuesGame game;
};

TEST_F(CoinInfoTest, ShowsTheBalanceWithinOneFixedStepAndNothingBeforeAProfile) {
    game.Launch(false);
    game.Run(0.1);
    EXPECT_EQ(Counter().m_Coins->text, "--") << "without a profile the layout's text stays";

    InventoryController::LoadDefaultPlayer();
    // The largest 32-bit signed value, so all ten digits must appear.
    InventoryController::m_GameData->m_CoinCount = 2147483647;
    game.Run(0.02);
    EXPECT_EQ(Counter().m_Coins->text, "2147483647");
    InventoryController::m_GameData->m_CoinCount = 0;
    game.Run(0.02);
    EXPECT_EQ(Counter().m_Coins->text, "0");
}

TEST_F(CoinInfoTest, ShowInfoShowsAndHidesTheFirstTwoChildren) {
    game.Launch();
    InventoryController::m_GameData->m_CoinCount = 7;
    Counter().ShowInfo(true);
    EXPECT_TRUE(game.Object("Canvas/CoinCounter/Icon").ActiveSelf());
    EXPECT_TRUE(game.Object("Canvas/CoinCounter/Frame").ActiveSelf());
    // No time has run since the balance was set, so ShowInfo must refresh the text itself.
    EXPECT_EQ(Counter().m_Coins->text, "7") << "shown, the counter waited for its next fixed step";
    Counter().ShowInfo(false);
    EXPECT_FALSE(game.Object("Canvas/CoinCounter/Icon").ActiveSelf());
    EXPECT_FALSE(game.Object("Canvas/CoinCounter/Frame").ActiveSelf());
}

TEST_F(CoinInfoTest, TwoBlinksHalfASecondApartStopWhenTheFirstEnds) {
    game.Launch();
    ASSERT_FALSE(Blinker().Enabled());
    const double start = game.Engine().GetTime().game;
    Counter().Blink();
    EXPECT_TRUE(Blinker().Enabled());
    EXPECT_EQ(Blinker().State(), "Blink");
    game.Run(0.5);
    // Starts a second blink while the first is still running; both share the one animator.
    Counter().StartRoutine(&CoinInfo::StartBlinking);

    // Stays -1 if the animator is still on after 3 s, which then fails the lower bound below.
    double stopped = -1;
    while (game.Engine().GetTime().game - start < 3.0 && stopped < 0) {
        game.Step();
        if (!Blinker().Enabled())
            stopped = game.Engine().GetTime().game - start;
    }
    EXPECT_GE(stopped, CoinInfo::BlinkSeconds - 1e-9);
    // Had the second blink kept the animator on, the stop would come about 0.5 s later, well
    // outside this one-frame window.
    EXPECT_LT(stopped, CoinInfo::BlinkSeconds + cues_test::CuesGame::Frame);
    // The second blink's end switches it off again and nothing turns it back on.
    game.Run(1.0);
    EXPECT_FALSE(Blinker().Enabled());
}

} // namespace
} // namespace Tessarin
