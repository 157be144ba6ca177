// A session runs on whatever services the backend gave it: the empty slots get null providers before
// the game starts, the game's calls to them are logged no-ops, and the slots go back empty afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "gameplay/GameGUIController.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace {

namespace fs = std::filesystem;
// A fixed step makes each run take the same frames, however fast the machine is.
constexpr double kFrame = 1.0 / 60.0;

fs::path GameData() {
    return TESSARIN_DATA;
}

// A whole session with every service slot left empty, which the tests step by hand.
struct EmptyServicesGame {
    EmptyServicesGame()
        : audio(GameData() / "sfx"), settings(config::Settings::LoadDefaults(GameData() / "settings.json")),
          session(app::SessionOptions{GameData(), "1.0", 7}, settings, services, &audio) {
        // Taps are given in pixels of this screen, so its size must be set before the first one.
        Engine().GetInput().SetScreenSize(1080, 1920);
    }

    engine::Engine& Engine() { return session.GetEngine(); }
    // Adds up frame times until the span is reached, so the last frame may end slightly past it.
    // Any positive span runs at least one frame.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame)
            Engine().Frame(kFrame, kFrame);
    }
    // Press and release go into separate frames, so that the game sees the pointer down for one
    // frame before it goes up. A tap therefore moves the game on by two frames.
    void Tap(float x, float y) {
        using Kind = engine::Input::PointerEvent::Kind;
        Engine().GetInput().QueuePointer(Kind::Down, 0, x, y);
        Engine().Frame(kFrame, kFrame);
        Engine().GetInput().QueuePointer(Kind::Up, 0, x, y);
        Engine().Frame(kFrame, kFrame);
    }
    bool Logged(const std::string& text) {
        const auto& lines = session.GetEngine().GetLog().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // rfind with position 0 matches only at the start, so a line that merely mentions ERROR
    // further on is not counted.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (const std::string& line : session.GetEngine().GetLog().Lines())
            if (line.rfind("ERROR", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    // The order of these members matters. The session is given the audio, settings and services
    // above it, so it is declared last: it is built after them and destroyed before them, while
    // the slots it empties at its end still exist.
    headless::SilentAudio audio;
    config::Settings settings;
    platform::Services services;
    app::GameSession session;
};

TEST(GameSessionServices, EmptyServicesRunTheMenuAndAPlayAsLoggedNoOps) {
    EmptyServicesGame game;
    game.session.Launch(0);
    // Three seconds of menu let the calls made at start and soon after reach the null providers.
    game.Run(3);
    EXPECT_EQ(game.Engine().ActiveScreen(), 0);

    game.Engine().LoadScreen(1);
    game.Run(1);
    ASSERT_EQ(game.Engine().ActiveScreen(), 1);
    ASSERT_NE(game.Engine().FindInstance<Tessarin::GameGUIController>(), nullptr);
    // Six taps alternate between x 270 and 810, a quarter and three quarters of the width of 1080,
    // at half the height. The half second between them lets the game play on.
    for (int strike = 0; strike < 6; ++strike) {
        game.Tap(strike % 2 ? 810.0f : 270.0f, 960);
        game.Run(0.5);
    }
    // Going to the background saves the profile, which ends in a flush.
    game.Engine().PostPause(true);
    game.Run(0.1);

    // Compared with an empty list instead of asking for emptiness, so a failure prints the
    // offending lines.
    EXPECT_EQ(game.Errors(), std::vector<std::string>{});
    for (const char* noOp : {"Locale: no locale service", "No advertising service: initialise",
                             "Analytics: no analytics service on this platform; the dependency check fails",
                             "GameServices: no game-services client on this platform; sign-in fails",
                             "Notifications: no notification service on this platform; nothing to cancel",
                             "Preferences: no preference store on this platform; nothing is kept"})
        EXPECT_TRUE(game.Logged(noOp)) << noOp;
}

TEST(GameSessionServices, OnlyEmptySlotsAreFilledAndTheSessionTakesItsProvidersBack) {
    headless::SilentAudio audio(GameData() / "sfx");
    config::Settings settings = config::Settings::LoadDefaults(GameData() / "settings.json");
    platform::PreferenceMap prefs;
    headless::ScriptedWallClock clock;
    platform::Services services;
    // Just these two slots are supplied. The rest start empty and must be filled by the session.
    services.prefs = &prefs;
    services.wallClock = &clock;
    {
        app::GameSession session(app::SessionOptions{GameData(), "1.0", 1}, settings, services, &audio);
        session.Launch(0);
        // The supplied pointers must still be in place after the launch: filling may not replace
        // what the backend gave.
        EXPECT_EQ(services.prefs, &prefs);
        EXPECT_EQ(services.wallClock, &clock);
        // The slots have different pointer types, so they are compared as plain addresses in one
        // loop.
        for (const void* slot : std::initializer_list<const void*>{
                 services.locale, services.ads, services.gameServices, services.analytics,
                 services.notifications, services.links, services.http, services.attribution})
            EXPECT_NE(slot, nullptr);

        // A service taken away while the game runs is replaced by its null provider again.
        services.wallClock = nullptr;
        session.FillEmptyServices();
        ASSERT_NE(services.wallClock, nullptr);
        // The null clock stands still at the epoch. This is also its first reading, the one that
        // gets logged.
        EXPECT_EQ(services.wallClock->Now(), platform::WallClock::TimePoint{});
        // A second reading, without which the count of one below would not show that later
        // readings stay silent.
        services.wallClock->Now();
        const auto& lines = session.GetEngine().GetLog().Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("WallClock:", 0) == 0; }),
                  1)
            << "the clock is read often: only its first reading is logged";
    }
    // The caller's prefs outlive the session. The clock's slot ends up null because its last
    // provider was the session's own, not the scripted clock taken out above.
    EXPECT_EQ(services.prefs, &prefs);
    for (const void* slot : std::initializer_list<const void*>{
             services.wallClock, services.locale, services.ads, services.gameServices, services.analytics,
             services.notifications, services.links, services.http, services.attribution})
        EXPECT_EQ(slot, nullptr);
}

} // namespace
