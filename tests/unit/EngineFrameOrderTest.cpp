// The order of a frame's phases, screen loads, creation and start, clocks and fixed steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "tests/unit/EngineHarness.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Writes "Ticker.Tick" when the animation phase reaches it.
class Ticker : public engine::Component {
public:
    explicit Ticker(engine::Log& log) : log_(log) {}
    // Opts in to the animation phase, which is what gets Tick called.
    bool TicksEachFrame() const override { return true; }
    void Tick(const engine::TickContext&) override { log_.Write("Ticker.Tick"); }

private:
    // Held by reference, so the log has to outlive the component.
    engine::Log& log_;
};

// Matches a whole line, so a line that merely contains the text does not count.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Matches part of a line: "New." finds New.Awake, New.Start and whatever else that object writes.
bool Mentions(const Lines& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    engine.SetFixedStep(kDt); // one fixed step a frame
    engine.render = [this] { Write("render"); };
    engine.SetScreenBuilder([this](engine::Engine&, int screen) {
        Probe& p = Spawn(screen == 0 ? "Old" : "New");
        p.recordFixed = true;
    });
    Probe& keeper = Spawn("Keeper");
    keeper.recordFixed = true;
    keeper.Object().survivesScreenChange = true;
    keeper.Object().Add<Ticker>(engine.GetLog());
    // Inactive, so its probe writes no start or update lines; the one trace it leaves in the
    // measured frame is its OnDestroy.
    engine::GameObject& doomed = Create("Doomed");
    doomed.survivesScreenChange = true;
    doomed.SetActive(false);
    engine.AddBehaviour<Probe>(doomed);
    keeper.onUpdate = [this, &doomed](Probe&) {
        // The two warm-up steps are frames 1 and 2, so this fires in the measured frame. Destroy
        // is called during Keeper's update, yet the OnDestroy line is expected last, because
        // destruction waits for the end of the frame.
        if (engine.GetTime().frame == 3)
            World().Destroy(doomed);
    };
    // The button is made before screen 0 loads and would go with that load if it did not survive.
    // Layout y runs up and window y runs down: 1500 here and 420 in the click below add up to the
    // full height of 1920, so they are the same spot.
    AddButton("Button", {300, 1500}, {200, 200}).Object().survivesScreenChange = true;
    engine.LoadScreen(0);
    Step();
    Step();

    keeper.Invoke(&Probe::One, 0);
    keeper.StartRoutine(&Probe::NextFrameWait);
    keeper.StartRoutine(&Probe::EndOfFrameWait);
    engine.LoadScreen(1);
    // Joined at once, so the line is surely handed over before the frame begins. It is still
    // expected after Take, because a line from another thread is held back until the frame's first
    // phase.
    std::thread([this] { Write("worker line"); }).join();
    engine.PostServiceAnswer([this] { Write("service answer"); });
    engine.PostOutsideEvent([this] { Write("outside event"); });
    engine.QueueForNextUpdate([this] { Write("next update"); });
    Click(300, 420); // the button's centre in window pixels, y down
    // Step returns what was written since the lines were last taken, so this drops what the setup
    // wrote and leaves the measured frame alone.
    Take();

    // Old writes no update here although it was alive when the frame began: the load comes before
    // the update phases. New, built by that load, still gets its start, fixed step and update in
    // the same frame.
    EXPECT_THAT(Step(),
                ElementsAre(
                    // 1: the other thread's log line, platform events, then clicks
                    "worker line", "service answer", "outside event", "next update", "Button.click",
                    // 2: the pending load
                    "Old.OnDestroy", "New.Awake", "New.OnShown",
                    // 3, 4, 5: start, fixed steps and updates of shown behaviours
                    "New.Start", "Keeper.FixedUpdate", "New.FixedUpdate", "Keeper.Update", "New.Update",
                    // 6: delayed calls, then routines
                    "Keeper.One", "Keeper.NextFrameWait done",
                    // 7, 8, 9: animation, render, end-of-frame routines; then destruction
                    "Ticker.Tick", "render", "Keeper.EndOfFrameWait done", "Doomed.OnDestroy"));
}

// Each row asks for screen 1 from another point of a frame; the load happens at the start of the next.
TEST(EngineScreenLoadTest, ALoadAskedForDuringAFrameHappensAtTheStartOfTheNext) {
    struct Row {
        const char* askedFrom;
        // Only sets things up; the load itself is asked for while the next Step runs.
        std::function<void(EngineRig&, Probe& host)> arrange;
    };
    const Row rows[] = {
        {"a service answer (phase 1)",
         [](EngineRig& rig, Probe&) { rig.engine.PostServiceAnswer([&rig] { rig.engine.LoadScreen(1); }); }},
        {"a button click (phase 1)",
         [](EngineRig& rig, Probe&) {
             rig.AddButton("Go", {540, 960}, {100, 100}, [&rig] { rig.engine.LoadScreen(1); })
                 .Object()
                 .survivesScreenChange = true;
             rig.Click(540, 960);
         }},
        {"an update (phase 5)",
         [](EngineRig& rig, Probe& host) {
             // exchange returns the previous value, so the first update asks for the load and
             // later ones do not. The flag lives in the lambda, which is why it is mutable.
             host.onUpdate = [&rig, asked = false](Probe&) mutable {
                 if (!std::exchange(asked, true))
                     rig.engine.LoadScreen(1);
             };
         }},
        {"a delayed call (phase 6)", [](EngineRig&, Probe& host) { host.Invoke(&Probe::LoadNext, 0); }},
        {"an end-of-frame routine (phase 9)",
         [](EngineRig& rig, Probe& host) {
             // Called once the routine has resumed at the end of the frame, the last of the points
             // tried here.
             host.afterWait = [&rig](Probe&) { rig.engine.LoadScreen(1); };
             host.StartRoutine(&Probe::EndOfFrameWait);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.askedFrom);
        EngineRig rig;
        rig.engine.SetScreenBuilder(
            [&rig](engine::Engine&, int screen) { rig.Spawn(screen == 0 ? "Old" : "New"); });
        Probe& host = rig.Spawn("Host");
        host.Object().survivesScreenChange = true;
        rig.engine.LoadScreen(0);
        rig.Step();
        row.arrange(rig, host);

        // The frame that asks must leave everything as it was: nothing of New exists, Old is not
        // destroyed and screen 0 is still active. Its lines differ from row to row, so they are
        // searched rather than compared as a list.
        Lines asked = rig.Step();
        EXPECT_FALSE(Mentions(asked, "New.")) << ::testing::PrintToString(asked);
        EXPECT_FALSE(Has(asked, "Old.OnDestroy"));
        EXPECT_EQ(rig.engine.ActiveScreen(), 0);

        EXPECT_THAT(rig.Step(), ElementsAre("Old.OnDestroy", "New.Awake", "New.OnShown", "New.Start",
                                            "Host.Update", "New.Update"));
        EXPECT_EQ(rig.engine.ActiveScreen(), 1);
    }
}

TEST_F(EngineTest, ALoadEndsTheOldScreensCallsAndRoutinesButNotTheSurvivorsOnes) {
    engine.SetScreenBuilder([](engine::Engine&, int) {});
    Probe& old = Spawn("Old");
    Probe& keeper = Spawn("Keeper");
    keeper.Object().survivesScreenChange = true;
    // The first frame runs at time zero, so it is spent here; otherwise the waits below would come
    // due a frame later.
    Step();
    // Both probes get the same three waits of 0.5 s. One default step falls short of that and two
    // cover it, so Old's would show in the second frame below if the load had not ended them.
    for (Probe* p : {&old, &keeper}) {
        p->Invoke(&Probe::One, 0.5);
        p->StartRoutine(&Probe::GameWait, 0.5);
        p->StartRoutine(&Probe::RealWait, 0.5);
    }
    engine.LoadScreen(1);
    Take();

    EXPECT_THAT(Step(), ElementsAre("Old.OnDestroy", "Keeper.Update"));
    EXPECT_THAT(Step(),
                ElementsAre("Keeper.Update", "Keeper.One", "Keeper.GameWait done", "Keeper.RealWait done"));
    EXPECT_EQ(World().Find("Old"), nullptr);
}

TEST_F(EngineTest, OfTwoLoadsAskedForInOneFrameTheLastWins) {
    std::vector<int> built;
    engine.SetScreenBuilder([&built](engine::Engine&, int screen) { built.push_back(screen); });
    Probe& host = Spawn("Host");
    host.Object().survivesScreenChange = true;
    Step();

    engine.LoadScreen(1);
    engine.LoadScreen(2);
    Step();
    EXPECT_THAT(built, ElementsAre(2));

    // A load asked for at the start of a frame waits for the next one; the one pending goes first.
    engine.LoadScreen(3);
    // Outside events run before the load phase, so this request arrives while 3 is still waiting.
    // A load phase that simply took the newest request would build 4 and lose 3.
    engine.PostOutsideEvent([this] { engine.LoadScreen(4); });
    Step();
    EXPECT_THAT(built, ElementsAre(2, 3));
    Step();
    EXPECT_THAT(built, ElementsAre(2, 3, 4));
}

TEST_F(EngineTest, ALoadedScreensObjectsWakeInLayoutOrderAndStartInTheirLoadFrame) {
    engine.SetScreenBuilder([this](engine::Engine&, int) {
        // B is a child of A and comes before C, so the order is parent, child, then the next
        // sibling. Each object is awake and shown before the next one is made, but no Start runs
        // until all three exist.
        engine::GameObject& a = Spawn("A").Object();
        Spawn("B", &a);
        Spawn("C");
    });
    engine.LoadScreen(1);
    EXPECT_THAT(Step(), ElementsAre("A.Awake", "A.OnShown", "B.Awake", "B.OnShown", "C.Awake", "C.OnShown",
                                    "A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update"));
}

TEST_F(EngineTest, StartComesBeforeTheFirstUpdate) {
    Probe& a = Spawn("A");
    Spawn("B");
    a.onStart = [this](Probe&) { Write("A started"); };
    // The Awake and OnShown lines were written by Spawn, before the frame. B.Start ahead of
    // A.Update shows that all starts finish before the first update, not just each object's own.
    EXPECT_THAT(Step(), ElementsAre("A.Awake", "A.OnShown", "B.Awake", "B.OnShown", "A.Start", "A started",
                                    "B.Start", "A.Update", "B.Update"));
    EXPECT_THAT(Step(), ElementsAre("A.Update", "B.Update"));
}

// Each row creates an object "Made" from another point of frame N: it is awakened at once and starts in
// frame N+1, with no update before its start.
TEST(EngineCreationTest, AnObjectCreatedDuringAFrameWakesAtOnceAndStartsInTheNext) {
    struct Row {
        const char* createdFrom;
        // Used to find the moment of creation among the frame's lines, so the two lines after it
        // can be checked.
        const char* creatorLine; // the line written just before the creation
        std::function<void(EngineRig&, Probe& host, std::function<void()> create)> arrange;
    };
    const Row rows[] = {
        {"an outside event (phase 1)", "event",
         [](EngineRig& rig, Probe&, std::function<void()> create) {
             // create is copied because the event runs after this function has returned. Although
             // phase 1 comes before the start phase, the new object must still wait for the next
             // frame, unlike objects built by a screen load.
             rig.engine.PostOutsideEvent([&rig, create] {
                 rig.Write("event");
                 create();
             });
         }},
        {"an update", "Host.Update",
         [](EngineRig&, Probe& host, std::function<void()> create) {
             // Creates one object only. A second one in the following frame would add its Awake
             // and OnShown lines and break the exact list at the end.
             host.onUpdate = [create, done = false](Probe&) mutable {
                 if (!std::exchange(done, true))
                     create();
             };
         }},
        {"a delayed call", "Host.One",
         [](EngineRig&, Probe& host, std::function<void()> create) {
             host.onOne = [create](Probe&) { create(); };
             host.Invoke(&Probe::One, 0);
         }},
        {"an end-of-frame routine", "Host.EndOfFrameWait done",
         [](EngineRig&, Probe& host, std::function<void()> create) {
             host.afterWait = [create](Probe&) { create(); };
             host.StartRoutine(&Probe::EndOfFrameWait);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.createdFrom);
        EngineRig rig;
        Probe& host = rig.Spawn("Host");
        rig.Step();
        row.arrange(rig, host, [&rig] { rig.Spawn("Made"); });
        rig.Take();

        Lines made = rig.Step();
        auto at = std::find(made.begin(), made.end(), row.creatorLine);
        ASSERT_NE(at, made.end()) << ::testing::PrintToString(made);
        // The creator's line plus the two after it make three, so at + 1 and at + 2 below stay
        // inside the list.
        ASSERT_GE(made.end() - at, 3) << ::testing::PrintToString(made);
        EXPECT_EQ(*(at + 1), "Made.Awake");
        EXPECT_EQ(*(at + 2), "Made.OnShown");
        EXPECT_FALSE(Has(made, "Made.Start"));
        EXPECT_FALSE(Has(made, "Made.Update"));

        EXPECT_THAT(rig.Step(), ElementsAre("Made.Start", "Host.Update", "Made.Update"));
    }
}

TEST_F(EngineTest, TheFirstFrameRunsAtTimeZeroThenClocksAdvanceByTheirDeltas) {
    Probe& a = Spawn("A");
    a.recordFixed = true;
    engine.SetScreenBuilder([](engine::Engine&, int) {});
    // A reference to the engine's own clock, so each check below reads the values as the latest
    // step left them.
    const engine::Time& time = engine.GetTime();

    // Step takes the game delta, then the real one. Both are ignored in the first frame, so the
    // 7.0 never appears in the real time of 2.0 checked later.
    EXPECT_THAT(Step(5.0, 7.0), Not(Contains("A.FixedUpdate")));
    EXPECT_EQ(time.game, 0);
    EXPECT_EQ(time.real, 0);
    EXPECT_EQ(time.deltaTime, 0);
    EXPECT_EQ(time.realDeltaTime, 0);

    // A stall: game time moves by at most a third of a second, real time by what passed.
    Step(1.0, 2.0);
    EXPECT_DOUBLE_EQ(time.deltaTime, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(time.game, 1.0 / 3.0);
    EXPECT_EQ(time.real, 2.0);

    // Negative deltas count as zero: neither clock runs backwards.
    Step(-1.0, -1.0);
    EXPECT_EQ(time.deltaTime, 0);
    EXPECT_DOUBLE_EQ(time.game, 1.0 / 3.0);
    EXPECT_EQ(time.real, 2.0);

    engine.LoadScreen(0);
    Step(0.25, 0.5);
    // The clock moves before the load, so the 0.25 s of the loading frame are not part of the new
    // screen's time; the next frame's are.
    EXPECT_EQ(time.SinceLevelLoad(), 0);
    Step(0.25, 0.5);
    EXPECT_DOUBLE_EQ(time.SinceLevelLoad(), 0.25);
    // The capped third of a second plus two steps of 0.25; real time is 2.0 plus two of 0.5.
    EXPECT_DOUBLE_EQ(time.game, 1.0 / 3.0 + 0.5);
    EXPECT_EQ(time.real, 3.0);
}

TEST(EngineFixedStepTest, FixedStepsFollowTheElapsedGameTimeForShownBehavioursOnly) {
    struct Row {
        const char* name;
        double fixedStep; // 0: the default, 0.02 s
        std::vector<double> deltas;
        std::vector<long> steps; // fixed steps in each frame
    };
    constexpr double kSixtieth = 1.0 / 60;
    // The first delta of each row is dropped, as the first frame runs at time zero. In the default
    // row 0.05 s then gives 2 steps with 0.01 left over, the next 0.05 makes 0.06 and gives 3,
    // 0.01 gives none and another 0.01 completes one. In the stall row 1.0 is cut to a third of a
    // second, which holds 16 steps of 0.02 rather than 50.
    const Row rows[] = {
        {"default step", 0, {0.1, 0.05, 0.05, 0.01, 0.01}, {0, 2, 3, 0, 1}},
        // Six frames of 1/60 s add up to a hair under five steps of 0.02 s: due within the tolerance.
        {"sixty frames a second",
         0,
         {kSixtieth, kSixtieth, kSixtieth, kSixtieth, kSixtieth, kSixtieth, kSixtieth},
         {0, 0, 1, 1, 1, 1, 1}},
        {"a stall owes a third of a second at most", 0, {0.1, 1.0}, {0, 16}},
        {"configured step", 0.25, {0.125, 0.125, 0.125, 0.125, 0.125}, {0, 0, 1, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        if (row.fixedStep > 0)
            rig.engine.SetFixedStep(row.fixedStep);
        rig.Spawn("A").recordFixed = true;
        engine::GameObject& hidden = rig.Create("Hidden");
        hidden.SetActive(false);
        // Records fixed steps just like A, so a step reaching the hidden object would leave a
        // line.
        rig.engine.AddBehaviour<Probe>(hidden).recordFixed = true;

        std::vector<long> steps;
        for (double dt : row.deltas) {
            Lines lines = rig.Step(dt);
            // Update lines are in the list as well, so only A's fixed steps are counted.
            steps.push_back(std::count(lines.begin(), lines.end(), "A.FixedUpdate"));
            EXPECT_FALSE(Has(lines, "Hidden.FixedUpdate"));
        }
        EXPECT_EQ(steps, row.steps);
    }
}

} // namespace
} // namespace enginetest
