// Delayed calls, repeating calls and routines: when they run, by which clock, and what an exception
// escaping them (or any other callback) does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Each row asks for a call with a delay of zero or less from one point of frame N: it runs in N+1.
TEST(EngineDelayTest, AZeroOrNegativeDelayRunsInTheNextFrame) {
    struct Row {
        double delay;
        bool fromDelayedCall; // else from an update
    };
    const Row rows[] = {{0, false}, {-1, false}, {0, true}, {-1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "delay " << row.delay
                     << (row.fromDelayedCall ? " from a delayed call" : " from an update"));
        EngineRig rig;
        Probe& a = rig.Spawn("A");
        rig.Step();
        auto ask = [delay = row.delay](Probe& p) { p.Invoke(&Probe::Two, delay); };
        if (row.fromDelayedCall) {
            a.onOne = ask;
            a.Invoke(&Probe::One, 0);
        } else {
            a.onUpdate = [ask, done = false](Probe& p) mutable {
                if (!std::exchange(done, true))
                    ask(p);
            };
        }
        EXPECT_THAT(rig.Step(), Not(Contains("A.Two")));
        EXPECT_THAT(rig.Step(), ElementsAre("A.Update", "A.Two"));
    }
}

TEST_F(EngineTest, CallsDueInOneFrameRunByDueTimeThenByTheOrderTheyWereMade) {
    Probe& a = Spawn("A");
    Probe& b = Spawn("B");
    Step();
    a.Invoke(&Probe::Two, 0.2);
    b.Invoke(&Probe::One, 0.1);
    a.Invoke(&Probe::Three, 0.2);
    b.Invoke(&Probe::Two, 0.3);
    EXPECT_THAT(Step(), ElementsAre("A.Update", "B.Update", "B.One", "A.Two", "A.Three"));
    EXPECT_THAT(Step(), ElementsAre("A.Update", "B.Update", "B.Two"));
}

TEST_F(EngineTest, ARepeatingCallFiresAtMostOnceAFrameCountingFromItsPreviousDueTime) {
    Probe& a = Spawn("A");
    Step();
    a.InvokeRepeating(&Probe::One, 0.1, 0.1);
    // Frames at 0.25, 0.5, then every 0.05 s to 0.9. Due at 0.1, 0.2, ... whenever the call ran, so it
    // catches up one interval a frame until 0.8; counted from the time it ran, it would fire every other
    // frame from 0.5.
    const double deltas[] = {0.25, 0.25, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    std::vector<long> fired;
    for (double dt : deltas) {
        Lines lines = Step(dt);
        fired.push_back(std::count(lines.begin(), lines.end(), "A.One"));
    }
    EXPECT_EQ(fired, (std::vector<long>{1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));

    EXPECT_TRUE(a.IsInvoking(&Probe::One));
    a.CancelInvoke(&Probe::One);
    EXPECT_FALSE(a.IsInvoking(&Probe::One));
    EXPECT_THAT(Step(), ElementsAre("A.Update"));
}

TEST_F(EngineTest, CallsAndRoutinesRunWhileTheirObjectIsHiddenAndEndWithTheirBehaviour) {
    engine::GameObject& hidden = Create("Hidden");
    hidden.SetActive(false);
    Probe& h = engine.AddBehaviour<Probe>(hidden);
    Probe& d = Spawn("Doomed");
    Step();
    for (Probe* p : {&h, &d}) {
        p->Invoke(&Probe::One, 0.5);
        p->StartRoutine(&Probe::GameWait, 0.5);
    }
    d.onUpdate = [this](Probe& p) { World().Destroy(p.Object()); };
    Take();

    EXPECT_THAT(Step(), ElementsAre("Doomed.Update", "Doomed.OnDestroy"));
    EXPECT_THAT(Step(), ElementsAre("Hidden.One", "Hidden.GameWait done"));
    EXPECT_THAT(Step(), ::testing::IsEmpty());
}

TEST_F(EngineTest, ARoutineRunsToItsFirstWaitWhenStarted) {
    Probe& a = Spawn("A");
    a.StartRoutine(&Probe::GameWait, 0);
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnShown", "A.GameWait"));

    // A start that is a routine runs its first steps in the frame it starts in.
    Probe& b = Spawn("B");
    b.onStart = [](Probe& p) { p.StartRoutine(&Probe::NextFrameWait); };
    EXPECT_THAT(Step(), ElementsAre("B.Awake", "B.OnShown", "A.Start", "B.Start", "B.NextFrameWait",
                                    "A.Update", "B.Update", "A.GameWait done"));
    EXPECT_THAT(Step(), ElementsAre("A.Update", "B.Update", "B.NextFrameWait done"));
}

// Two routines wait half a second, one in game time and one in real time, from time 0, beside a call
// delayed by half a second (game time); each row feeds the frames' game and real deltas and says in
// which frame each wait ends (0: not in these frames).
TEST(EngineClockTest, RoutinesResumeByTheirOwnClocks) {
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> frames; // (game delta, real delta)
        int gameResumesIn, realResumesIn;
    };
    // Thirty of them add up to a hair under half a second: due within the tolerance.
    const std::vector<std::pair<double, double>> sixtieths(31, {1.0 / 60, 1.0 / 60});
    const Row rows[] = {
        {"sixty frames a second", sixtieths, 30, 30},
        {"a stall: game time moves a third of a second at most", {{1, 1}, {1, 1}, {1, 1}}, 2, 1},
        {"game time ahead of real time", {{0.25, 0.125}, {0.25, 0.125}, {0.25, 0.125}, {0.25, 0.125}}, 2, 4},
        {"real time ahead of game time", {{0.125, 0.25}, {0.125, 0.25}, {0.125, 0.25}, {0.125, 0.25}}, 4, 2},
        {"a negative game delta holds game time", {{-1, 0.25}, {-1, 0.25}, {-1, 0.25}}, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        Probe& a = rig.Spawn("A");
        rig.Step();
        a.StartRoutine(&Probe::GameWait, 0.5);
        a.StartRoutine(&Probe::RealWait, 0.5);
        a.Invoke(&Probe::One, 0.5);
        int game = 0, real = 0, call = 0;
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            Lines lines = rig.Step(row.frames[i].first, row.frames[i].second);
            int frame = static_cast<int>(i) + 1;
            if (std::count(lines.begin(), lines.end(), "A.GameWait done"))
                game = frame;
            if (std::count(lines.begin(), lines.end(), "A.RealWait done"))
                real = frame;
            if (std::count(lines.begin(), lines.end(), "A.One"))
                call = frame;
        }
        EXPECT_EQ(call, row.gameResumesIn);
        EXPECT_EQ(game, row.gameResumesIn);
        EXPECT_EQ(real, row.realResumesIn);
    }
}

// A routine that steps every 0.1 s keeps that schedule at any frame rate: its k-th step comes in the
// first frame at or after k x 0.1 s from its start, on either clock. Counted from the frame each wait
// ended, the overshoots would add up (at 60.2 Hz every step would come a seventh frame later).
TEST(EngineClockTest, RepeatedWaitsKeepTheirScheduleAtAnyFrameRate) {
    const double frameTimes[] = {1.0 / 60, 0.016611, 1.0 / 30, 1.0 / 144, 0.013, 0.021, 0.0999};
    for (double dt : frameTimes) {
        for (bool realTime : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "frame time " << dt << (realTime ? ", real" : ", game"));
            EngineRig rig;
            Probe& a = rig.Spawn("A");
            rig.Step();
            const double start = rig.engine.GetTime().real;
            a.StartRoutine(&Probe::Ticks, std::vector<std::pair<bool, double>>(40, {realTime, 0.1}));
            std::vector<double> ticks{start};
            rig.Take();
            while (rig.engine.GetTime().real < start + 3) {
                Lines lines = rig.Step(dt);
                if (std::count(lines.begin(), lines.end(), "A.Tick"))
                    ticks.push_back(rig.engine.GetTime().real);
            }
            ASSERT_GE(ticks.size(), 30u);
            for (std::size_t k = 0; k < ticks.size(); ++k) {
                const double late = ticks[k] - (start + 0.1 * static_cast<double>(k));
                EXPECT_GE(late, -1e-9) << "step " << k;
                EXPECT_LT(late, dt) << "step " << k;
            }
        }
    }
}

// Each row runs frames of the given (game, real) deltas under a routine with the given waits (true: real
// time) and lists the frames in which it steps after the one it started in. A wait whose scheduled time
// has passed counts from now, so a stall gives one step and the schedule starts again from it rather
// than catching up a step a frame; a wait after one of the other kind counts from now too.
TEST(EngineClockTest, AWaitCountsFromNowWhenItsScheduleHasPassedOrTheKindChanged) {
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> frames;
        std::vector<std::pair<bool, double>> waits;
        std::vector<int> steps;
    };
    const Row rows[] = {
        // Due 0.1 and 0.2, met at 0.125 and 0.25; the stall ends at 2.25, so the next is due at 2.35,
        // met at 2.375.
        {"a stall",
         {{0.125, 0.125},
          {0.125, 0.125},
          {1.0 / 3, 2},
          {0.03125, 0.03125},
          {0.03125, 0.03125},
          {0.03125, 0.03125},
          {0.03125, 0.03125},
          {0.03125, 0.03125},
          {0.03125, 0.03125}},
         std::vector<std::pair<bool, double>>(10, {true, 0.1}),
         {1, 2, 3, 7}},
        // The game wait is met at 0.1875; the real wait then counts from there (due 0.3375, met at 0.375),
        // and the next real one from its due time (0.4875, met at 0.5).
        {"a game wait, then real waits",
         std::vector<std::pair<double, double>>(8, {0.0625, 0.0625}),
         {{false, 0.15}, {true, 0.15}, {true, 0.15}, {true, 0.15}},
         {3, 6, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        Probe& a = rig.Spawn("A");
        rig.Step();
        a.StartRoutine(&Probe::Ticks, row.waits);
        rig.Take();
        std::vector<int> steps;
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            Lines lines = rig.Step(row.frames[i].first, row.frames[i].second);
            if (std::count(lines.begin(), lines.end(), "A.Tick"))
                steps.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(steps, row.steps);
    }
}

TEST_F(EngineTest, EachWaitResumesInItsPhase) {
    engine.render = [this] { Write("render"); };
    Probe& a = Spawn("A");
    Step();
    a.onUpdate = [done = false](Probe& p) mutable {
        if (std::exchange(done, true))
            return;
        p.StartRoutine(&Probe::EndOfFrameWait);
        p.StartRoutine(&Probe::NextFrameWait);
        p.Invoke(&Probe::One, 0);
    };
    EXPECT_THAT(Step(), ElementsAre("A.Update", "A.EndOfFrameWait", "A.NextFrameWait", "render",
                                    "A.EndOfFrameWait done"));
    // Due calls come before routines whose wait ended.
    EXPECT_THAT(Step(), ElementsAre("A.Update", "A.One", "A.NextFrameWait done", "render"));
}

// Each row makes one callback of A throw: the engine logs one ERROR line naming the class and the
// operation, ends that call, and goes on with the frame (here B's update and routine, another click).
TEST(EngineErrorTest, AnExceptionEscapingACallbackIsLoggedAndTheRestGoesOn) {
    struct Row {
        const char* from;
        std::function<void(EngineRig&, Probe& a, Probe& b)> arrange;
        Lines frame; // the lines from arranging through the next frame
    };
    auto throwOnce = [](std::function<void()> raise) {
        return [raise, done = false](Probe&) mutable {
            if (!std::exchange(done, true))
                raise();
        };
    };
    const Row rows[] = {
        {"an update",
         [&](EngineRig&, Probe& a, Probe&) { a.onUpdate = throwOnce([] { throw engine::Error("boom"); }); },
         {"A.Update", "ERROR Probe.Update: boom", "B.Update"}},
        {"an update throwing something that is not an exception",
         [&](EngineRig&, Probe& a, Probe&) { a.onUpdate = throwOnce([] { throw 42; }); },
         {"A.Update", "ERROR Probe.Update: unknown error", "B.Update"}},
        {"a delayed call",
         [](EngineRig&, Probe& a, Probe&) {
             a.Invoke(&Probe::Fail, 0);
             a.Invoke(&Probe::One, 0);
         },
         {"A.Update", "B.Update", "A.Fail", "ERROR Probe.Fail: boom", "A.One"}},
        {"a routine's first step",
         [](EngineRig&, Probe& a, Probe& b) {
             a.StartRoutine(&Probe::Broken, false);
             b.StartRoutine(&Probe::NextFrameWait);
         },
         {"A.Broken", "ERROR Probe.Broken: broken", "B.NextFrameWait", "A.Update", "B.Update",
          "B.NextFrameWait done"}},
        {"a routine's later step",
         [](EngineRig&, Probe& a, Probe& b) {
             a.StartRoutine(&Probe::Broken, true);
             b.StartRoutine(&Probe::NextFrameWait);
         },
         {"A.Broken", "B.NextFrameWait", "A.Update", "B.Update", "ERROR Probe.Broken: broken",
          "B.NextFrameWait done"}},
        {"a button handler",
         [](EngineRig& rig, Probe&, Probe&) {
             rig.AddButton("Go", {300, 1500}, {100, 100}, [] { throw engine::Error("boom"); });
             rig.AddButton("Other", {700, 1500}, {100, 100});
             rig.Click(300, 420);
             rig.Click(700, 420);
         },
         {"ERROR Button.Go: boom", "Other.click", "A.Update", "B.Update"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        EngineRig rig;
        Probe& a = rig.Spawn("A");
        Probe& b = rig.Spawn("B");
        rig.Step();
        rig.Take();
        row.arrange(rig, a, b);
        EXPECT_EQ(rig.Step(), row.frame);
        // What threw is over; everything else carries on.
        EXPECT_THAT(rig.Step(), ElementsAre("A.Update", "B.Update"));
    }
}

} // namespace
} // namespace enginetest
