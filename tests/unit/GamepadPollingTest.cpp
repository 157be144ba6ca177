// The window updates the gamepads every frame while one is open, and a few times a second otherwise.
#include <gtest/gtest.h>

#include "backends/sdl/GamepadPolling.h"

namespace {

TEST(GamepadPolling, LooksForPadsAFewTimesASecondAndUpdatesAnOpenOneEveryFrame) {
    sdl::GamepadPolling polling;
    constexpr double kFrame = 1.0 / 60;
    // None open: the first frame looks, then one frame in every quarter of a second.
    int looks = 0;
    for (int frame = 0; frame < 60; ++frame)
        looks += polling.Due(10 + frame * kFrame, false) ? 1 : 0;
    EXPECT_EQ(looks, 4);

    // A pad open: every frame, and the next look without one waits a quarter of a second from its last.
    for (int frame = 60; frame < 70; ++frame)
        EXPECT_TRUE(polling.Due(10 + frame * kFrame, true)) << frame;
    const double last = 10 + 69 * kFrame;
    EXPECT_FALSE(polling.Due(last + kFrame, false));
    EXPECT_FALSE(polling.Due(last + sdl::GamepadPolling::LookEvery - 0.001, false));
    EXPECT_TRUE(polling.Due(last + sdl::GamepadPolling::LookEvery, false));
}

} // namespace
