// The game on the desktop's services, as the window runs it: where it launches, and where its log goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/DesktopGame.h"
#include "app/WindowSettings.h"
#include "gameplay/GameGUIController.h"
#include "profile/InventoryController.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Runs the game on real desktop services, with its share, state and config folders inside one
// temporary folder. Each test creates the share and state folders, builds a game with Make,
// launches it and steps frames by hand, then judges the run by what reached the log file or
// standard error.
class DesktopGameTest : public ::testing::Test {
protected:
    // Gives null when the window settings do not load, so each test asserts on the result before
    // launching. The loaded settings stay in the fixture, and another call replaces them.
    std::unique_ptr<app::DesktopGame> Make(bool verbose) {
        app::WindowOptions options;
        options.dataDir = TESSARIN_DATA;
        settings = app::LoadWindowSettings(options, std::cerr);
        if (!settings)
            return nullptr;
        return std::make_unique<app::DesktopGame>(TESSARIN_DATA, temp.Path() / "share", temp.Path() / "state",
                                                  verbose, settings->settings, settings->ads,
                                                  settings->gameServices);
    }
    // Reads the file afresh on each call, so it can be used while the game still runs. A file that
    // cannot be opened reads as empty text.
    std::string LogFile() {
        std::ifstream in(temp.Path() / "state" / desktop::LogFile::FileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Must stay declared before config, whose initializer uses this path; members are built in
    // declaration order.
    test_support::TempFolder temp{"tessarin-desktop"};
    test_support::ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
    test_support::ScopedEnv config{"XDG_CONFIG_HOME", (temp.Path() / "config").string()};
    std::optional<app::WindowSettings> settings;
};

TEST_F(DesktopGameTest, OpenedOnThePlayScreenARunEndsWithTheProfileLoaded) {
    fs::create_directories(temp.Path() / "share");
    fs::create_directories(temp.Path() / "state");
    auto game = Make(false);
    ASSERT_TRUE(game);
    game->Launch(1);
    game->Engine().Frame(0, 0);
    EXPECT_TRUE(Tessarin::InventoryController::m_GameData.has_value());
    auto* play = game->Engine().FindInstance<Tessarin::GameGUIController>();
    ASSERT_NE(play, nullptr);
    // The end of a run reads the profile (the coins for the revive offer).
    EXPECT_NO_THROW(play->ShowReviveMenu());
    // Thirty frames of 1/60 are half a second of game time, so what the revive menu sets going
    // also runs before the log is read.
    for (int i = 0; i < 30; ++i)
        game->Engine().Frame(1.0 / 60, 1.0 / 60);
    EXPECT_EQ(LogFile().find("no player profile"), std::string::npos) << LogFile();
}

TEST_F(DesktopGameTest, TheGameLogGoesToTheFileAndToStderrOnlyWhenVerbose) {
    fs::create_directories(temp.Path() / "share");
    fs::create_directories(temp.Path() / "state");
    for (bool verbose : {false, true}) {
        testing::internal::CaptureStderr();
        {
            // The inner scope destroys the game before the capture ends, so anything it writes
            // while closing is captured too.
            auto game = Make(verbose);
            ASSERT_TRUE(game);
            game->Launch(0);
            game->Engine().GetLog().Write("a line of the game");
            game->Engine().Frame(0, 0);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Checks both directions: the line must be missing when verbose is false and present when
        // it is true.
        EXPECT_EQ(err.find("a line of the game") != std::string::npos, verbose) << err;
        EXPECT_NE(LogFile().find("a line of the game"), std::string::npos) << LogFile();
    }
}

// The play screen's first frame sounds nothing, so the sound device opens after it; when there is none
// the player is still told, on standard error and in the log file, once, whatever the log's verbosity.
TEST_F(DesktopGameTest, NoSoundDeviceIsSaidAfterTheFirstFrameOnStderrAndInTheLogFile) {
    fs::create_directories(temp.Path() / "share");
    fs::create_directories(temp.Path() / "state");
    // Replaces the fixture's dummy driver, and has to be set before the game is made.
    test_support::ScopedEnv noSound{"SDL_AUDIODRIVER", "no-such-driver"};
    const std::string line = "audio: no sound device, playing silently (";
    testing::internal::CaptureStderr();
    {
        auto game = Make(false);
        ASSERT_TRUE(game);
        game->Launch(1);
        game->Engine().Frame(0, 0);
        EXPECT_EQ(LogFile().find(line), std::string::npos) << LogFile();
        for (int i = 0; i < 3; ++i)
            game->Engine().Frame(1.0 / 60, 1.0 / 60);
        EXPECT_NE(LogFile().find(line), std::string::npos) << LogFile();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // First and last match at the same position means one occurrence. Two missing matches would
    // also compare equal, so presence is checked first.
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
    EXPECT_EQ(LogFile().find(line), LogFile().rfind(line)) << LogFile();
}

} // namespace
