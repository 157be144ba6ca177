#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/HeadlessGame.h"
#include "backends/desktop/LocalGameServices.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/RandomPlank.h"
#include "online/GameServiceIds.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using desktop::LocalGameRecord;
using desktop::LocalGameServices;

// One whole game in a child process: it opens the local scores on `folder` at launch, says so on
// `loaded`, waits for `go` (so it holds a copy of the file from before the other game's save), then plays a
// run of `score` points from the menu to the game over, which reports the score as a player's would.
[[noreturn]] void PlayOneGame(const fs::path& folder, int loaded, int go, int score);

bool PlayedAndReported(const fs::path& folder, int loaded, int go, int score) {
    app::HeadlessOptions options;
    options.dataDir = TESSARIN_DATA;
    options.services.gameServices = nullptr;
    app::HeadlessGame game(options);
    LocalGameServices local(game.GetEngine(), folder);
    game.GetServices().gameServices = &local;
    game.GetPrefs().SetBool("Tutorial", true);
    game.Launch(0, false);
    if (loaded >= 0 && ::write(loaded, "l", 1) != 1)
        return false;
    char byte = 0;
    if (go >= 0 && ::read(go, &byte, 1) != 1)
        return false;
    game.RunFor(2.0);
    game.Instance<Tessarin::MainMenuGUIController>().Play();
    for (int frame = 0; frame < 600 && !game.GetEngine().FindInstance<Tessarin::GameGUIController>(); ++frame)
        game.Frames(1);
    game.Frames(1);
    auto& gui = game.Instance<Tessarin::GameGUIController>();
    for (int i = 0; i < score; ++i) {
        gui.m_CurrentPlank->ShowHalves(true, true);
        game.Strike(false);
        game.Frames(1);
        while (gui.bMoveEnd)
            game.Frames(1);
    }
    gui.m_CurrentPlank->ShowHalves(false, false);
    game.Strike(false);
    game.RunFor(0.5);
    game.Tap(540, 1290); // NO THANKS on the revive offer
    game.RunFor(1.0);
    const auto& log = game.LogLines();
    const bool reported = std::find(log.begin(), log.end(), "ReportScore - True") != log.end();
    return Tessarin::GameProps::m_IsGameOver && reported;
}

void PlayOneGame(const fs::path& folder, int loaded, int go, int score) {
    bool played = false;
    try {
        played = PlayedAndReported(folder, loaded, go, score);
    } catch (const std::exception&) {
    }
    std::_Exit(played ? 0 : 1);
}

TEST(TwoGamesOneFolderTest, AGameThatLoadedTheScoresEarlierRollsNothingBack) {
    test_support::TempFolder temp{"tessarin-two-games"};
    const fs::path folder = temp.Path();
    // What an earlier game left: a best score above both runs and an unlocked achievement.
    LocalGameRecord earlier{{{"earlier.achievement", 100}}, {{"earlier.board", 90}}};
    test_support::WriteBytes(folder / LocalGameServices::FileName, desktop::EncodeLocalGameRecord(earlier));

    int pipeFds[2], loadedFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ASSERT_EQ(::pipe(loadedFds), 0);
    // The slow game opens the file first and plays only after the quick one has saved and quit.
    const pid_t slow = ::fork();
    ASSERT_GE(slow, 0);
    if (slow == 0) {
        ::close(pipeFds[1]);
        ::close(loadedFds[0]);
        PlayOneGame(folder, loadedFds[1], pipeFds[0], 3);
    }
    ::close(pipeFds[0]);
    ::close(loadedFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(loadedFds[0], &byte, 1), 1) << "the slow game did not start";
    ::close(loadedFds[0]);
    const pid_t quick = ::fork();
    ASSERT_GE(quick, 0);
    if (quick == 0)
        PlayOneGame(folder, -1, -1, 5);
    int status = 0;
    ASSERT_EQ(::waitpid(quick, &status, 0), quick);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the quick game did not report its run";
    const std::string afterQuick = test_support::ReadBytes(folder / LocalGameServices::FileName);
    ASSERT_EQ(::write(pipeFds[1], "g", 1), 1);
    ::close(pipeFds[1]);
    ASSERT_EQ(::waitpid(slow, &status, 0), slow);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the slow game did not report its run";

    std::string problem;
    const auto quickRecord = desktop::DecodeLocalGameRecord(afterQuick, problem);
    ASSERT_TRUE(quickRecord) << problem;
    const auto record = desktop::DecodeLocalGameRecord(
        test_support::ReadBytes(folder / LocalGameServices::FileName), problem);
    ASSERT_TRUE(record) << problem;
    // Every best score and unlock the file held after the quick game is still there, none lower.
    EXPECT_EQ(desktop::MergeLocalGameRecords(*record, *quickRecord), *record);
    EXPECT_EQ(desktop::MergeLocalGameRecords(*record, earlier), *record);
    const auto highscore =
        std::find_if(record->scores.begin(), record->scores.end(),
                     [&](const LocalGameRecord::Score& s) { return s.board != "earlier.board"; });
    ASSERT_NE(highscore, record->scores.end()) << "no run's score reached the file";
    EXPECT_EQ(highscore->best, 5) << "the slow game's 3 rolled back the quick game's 5";
}

} // namespace
