#include <gtest/gtest.h>

#include "backends/sdl/EventPumping.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// How many of a second's frames pump, from `from` on, with the server quiet or not as told.
int PumpsInASecond(sdl::EventPumping& pumping, double from, bool serverQuiet) {
    int pumps = 0;
    for (int frame = 0; frame < 60; ++frame)
        pumps += pumping.Due(from + frame * kFrame, serverQuiet) ? 1 : 0;
    return pumps;
}

TEST(EventPumping, PumpsWhenTheServerSentSomethingAndForAWhileAfterElseOnItsPeriod) {
    sdl::EventPumping pumping(nullptr);
    // The first frame pumps; a quiet server then only on SDL's own period.
    EXPECT_TRUE(pumping.Due(10, true));
    EXPECT_FALSE(pumping.Due(10 + kFrame, true));
    EXPECT_FALSE(pumping.Due(10 + sdl::EventPumping::PumpEvery - 0.001, true));
    EXPECT_TRUE(pumping.Due(10 + sdl::EventPumping::PumpEvery, true));
    const int quiet = PumpsInASecond(pumping, 11, true);
    const auto periods = static_cast<int>(1 / sdl::EventPumping::PumpEvery);
    EXPECT_GE(quiet, periods - 1);
    EXPECT_LE(quiet, periods);

    // An event: that frame pumps, and every frame after it while SDL may still hand over what came.
    const double event = 12;
    EXPECT_TRUE(pumping.Due(event, false));
    for (double now = event + kFrame; now < event + sdl::EventPumping::KeepPumpingAfterServer; now += kFrame)
        EXPECT_TRUE(pumping.Due(now, true)) << now - event;
    EXPECT_FALSE(pumping.Due(event + sdl::EventPumping::KeepPumpingAfterServer + 0.001, true));

    // A server that keeps sending, or no server to look at: every frame.
    EXPECT_EQ(PumpsInASecond(pumping, 13, false), 60);
}

TEST(EventPumping, WithoutAnXConnectionEveryFramePumpsAndTheSleepIsAPlainOne) {
    sdl::EventPumping pumping(nullptr);
    EXPECT_FALSE(pumping.Watches());
    pumping.Sleep(1000000);
    EXPECT_FALSE(pumping.ServerQuiet());
    EXPECT_TRUE(pumping.BeforeEvents(1));
    EXPECT_TRUE(pumping.BeforeEvents(1 + kFrame));
}

} // namespace
