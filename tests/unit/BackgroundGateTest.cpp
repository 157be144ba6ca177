// The window's game stands still in the background and comes back with one stall frame.
#include <gtest/gtest.h>

#include "app/BackgroundGate.h"
#include "engine/Time.h"

namespace {

using Step = app::BackgroundGate::Step;

TEST(BackgroundGate, RunsTheNoticeFrameThenStandsStillAndResumesWithAStall) {
    app::BackgroundGate gate;
    auto first = gate.Next(5.0, false);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->realDelta, 0);
    auto frame = gate.Next(5.016, false);
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->realDelta, 0.016, 1e-12);
    EXPECT_NEAR(frame->gameDelta, 0.016, 1e-12);
    EXPECT_FALSE(frame->resumed);

    // Minimised: the frame that takes the pause notice to the game runs, then none.
    auto notice = gate.Next(5.032, true);
    ASSERT_TRUE(notice);
    EXPECT_NEAR(notice->realDelta, 0.016, 1e-12);
    for (double now = 5.1; now < 15; now += 0.1)
        EXPECT_FALSE(gate.Next(now, true)) << now;

    // Back after ten seconds: one stall frame with all the real time, game time clamped.
    auto stall = gate.Next(15.032, false);
    ASSERT_TRUE(stall);
    EXPECT_NEAR(stall->realDelta, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(stall->gameDelta, engine::Time::MaxGameDelta);
    EXPECT_TRUE(stall->resumed);
    auto after = gate.Next(15.048, false);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->gameDelta, 0.016, 1e-9);
    EXPECT_FALSE(after->resumed);
}

TEST(BackgroundGate, AFocusFlickerRunsItsNoticesAndAShortStall) {
    // Out and straight back in: both notices reach the game in frames of their own; nothing is left out,
    // so the frame after is no stall.
    app::BackgroundGate gate;
    gate.Next(0, false);
    ASSERT_TRUE(gate.Next(0.016, true));
    auto back = gate.Next(0.032, false);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->resumed);
    EXPECT_NEAR(back->realDelta, 0.016, 1e-12);
    // A second time in the background brings a notice frame again.
    EXPECT_TRUE(gate.Next(0.048, true));
    EXPECT_FALSE(gate.Next(0.064, true));
}

} // namespace
