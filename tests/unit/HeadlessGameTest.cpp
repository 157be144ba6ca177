/*
 * Checks the driver that runs the game without a window: queued input, frame and time counting,
 * replaced services and lookups. Input waits until a frame is run, and frames run only after a
 * launch, so each test launches first and then steps. A relaunch gives the scripted services fresh
 * records but keeps overrides and scripted answers.
 */
#include "app/HeadlessGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "backends/headless/RecordedLinks.h"
#include "engine/Input.h"

namespace {

using Kind = engine::Input::PointerEvent::Kind;

app::HeadlessOptions RunnerFixture() {
    app::HeadlessOptions options;
    options.dataDir = std::filesystem::path(TESSARIN_FIXTURES) / "runner";
    return options;
}

// What the engine took in one frame: its pointer events and whether the key went down or is held.
struct FrameInput {
    std::vector<Kind> pointer;
    bool keyDown, keyHeld;
};

// The input state of a frame stays readable after the frame has run, until the next one replaces
// it. That is why it is copied out here straight after the step.
FrameInput StepAndRead(app::HeadlessGame& game) {
    game.Frames(1);
    const engine::Input& input = game.GetEngine().GetInput();
    FrameInput seen{{}, input.KeyWentDown(engine::Key::Left), input.KeyHeld(engine::Key::Left)};
    for (const auto& event : input.FramePointerEvents())
        seen.pointer.push_back(event.kind);
    return seen;
}

TEST(HeadlessGameTest, ATapPressesInTheNextFrameAndReleasesInTheOneAfter) {
    app::HeadlessGame game(RunnerFixture());
    game.Launch(0, false);
    // Two taps and a key are queued before any frame runs, so all three must begin in the same
    // frame and end in the next.
    game.Tap(100, 200);
    game.Tap(300, 400);
    game.Key(engine::Key::Left);

    FrameInput pressed = StepAndRead(game);
    EXPECT_EQ(pressed.pointer, (std::vector<Kind>{Kind::Down, Kind::Down}));
    EXPECT_TRUE(pressed.keyDown);
    EXPECT_TRUE(pressed.keyHeld);
    // Taps that overlap need different pointer ids. The first has 0, so the second gets 1.
    EXPECT_EQ(game.GetEngine().GetInput().FramePointerEvents()[1].id, 1) << "the second touch";

    FrameInput released = StepAndRead(game);
    EXPECT_EQ(released.pointer, (std::vector<Kind>{Kind::Up, Kind::Up}));
    EXPECT_FALSE(released.keyDown);
    EXPECT_FALSE(released.keyHeld);

    // A third frame shows that each release is delivered once.
    FrameInput after = StepAndRead(game);
    EXPECT_TRUE(after.pointer.empty());
}

TEST(HeadlessGameTest, FramesRunOnlyBetweenALaunchAndAQuitAndMoveTheWallClockAfterTheFirst) {
    app::HeadlessGame game(RunnerFixture());
    const auto start = game.GetWallClock().Now();
    game.Frames(3);
    EXPECT_EQ(game.FramesRun(), 0) << "nothing runs before a launch";

    game.SetFrameTime(0.25);
    game.Launch(0, false);
    EXPECT_EQ(game.FramesRun(), 1);
    EXPECT_EQ(game.GetWallClock().Now(), start) << "the launch frame is at time 0";
    // At 0.25 a frame, one second takes 4 frames. With the launch frame that makes 5, and the
    // clock moves by 4 times 0.25, as the launch frame adds nothing.
    game.RunFor(1.0);
    EXPECT_EQ(game.FramesRun(), 5);
    EXPECT_DOUBLE_EQ(std::chrono::duration<double>(game.GetWallClock().Now() - start).count(), 1.0);
}

TEST(HeadlessGameTest, OverridesReplaceOrEmptyAScriptedSlotAndTheRestAreFreshAtEachRelaunch) {
    headless::RecordedLinks ownLinks;
    app::HeadlessOptions options = RunnerFixture();
    options.services.links = &ownLinks;
    options.services.ads = nullptr;
    app::HeadlessGame game(options);

    EXPECT_EQ(game.GetServices().links, &ownLinks);
    // The getter returns only the game's own scripted object, so it is null for a replaced slot
    // just as for an emptied one. The override is found through GetServices.
    EXPECT_EQ(game.GetLinks(), nullptr);
    EXPECT_EQ(game.GetServices().ads, nullptr);
    EXPECT_EQ(game.GetAds(), nullptr);
    ASSERT_NE(game.GetGameServices(), nullptr);
    EXPECT_EQ(game.GetServices().gameServices, game.GetGameServices());

    game.SetSignInSucceeds(false);
    game.Launch(0, false);
    // Leaves an entry in the record, so that the empty list after the relaunch means something.
    game.GetGameServices()->ShowLeaderboardsUI();
    game.Relaunch();
    // Asked for again because the relaunch may have put a new object in the slot. A pointer kept
    // from before should not be used.
    ASSERT_NE(game.GetGameServices(), nullptr);
    EXPECT_TRUE(game.GetGameServices()->Screens().empty()) << "a relaunch records afresh";
    EXPECT_EQ(game.GetServices().gameServices, game.GetGameServices());
    EXPECT_EQ(game.GetServices().links, &ownLinks) << "an override holds across relaunches";
    // Both start as the opposite of what is expected, so a callback that never runs fails the
    // test.
    bool answered = false, signedIn = true;
    game.GetGameServices()->SignIn([&](bool success) {
        answered = true;
        signedIn = success;
    });
    game.Frames(1);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(signedIn) << "the scripted answer carries over";
}

TEST(HeadlessGameTest, FindsHiddenObjectsByPathAndThrowsForWhatIsNotThere) {
    app::HeadlessGame game(RunnerFixture());
    game.Launch(0, false);
    EXPECT_EQ(game.Object("Canvas/Hidden").Name(), "Hidden");
    EXPECT_THROW(game.Object("No/Such/Object"), std::runtime_error);
    // Lookup by type throws as well when it finds no instance, so callers need no null check.
    EXPECT_THROW(game.Instance<engine::Behaviour>(), std::runtime_error);
}

} // namespace
