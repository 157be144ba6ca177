/*
 * Checks the local game services, which keep achievement progress and best scores in a file and
 * list them on screens. The fixture gives each test a new temporary folder and an engine; a test
 * opens LocalGameServices on the folder, sends reports, and calls Deliver so that the answer
 * caught by Keep arrives. A further instance on the same folder plays the next launch or a rival
 * game, and shows what is really on disk. Much of the rest is about trouble with that file:
 * damaged, unreadable or unwritable contents, and two games saving at once.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/LocalGameServicesOptions.h"
#include "backends/desktop/LocalGameServices.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "platform/Services.h"
#include "tests/support/FileBytes.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using Kind = GameServicesScreen::Kind;

using test_support::ReadBytes;
using test_support::WriteBytes;

class LocalGameServicesTest : public testing::Test {
protected:
    // mkdtemp writes the generated name over the X's in place, so it needs a string of its own
    // that it may change.
    LocalGameServicesTest() {
        std::string pattern = (fs::temp_directory_path() / "tessarin-gameservices-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~LocalGameServicesTest() override { fs::remove_all(folder); }

    fs::path File() const { return folder / LocalGameServices::FileName; }
    // Matches by prefix, whatever follows "damaged-". A directory listing has no fixed order, so
    // tests that look at the front element first assert that there is just one.
    std::vector<fs::path> Damaged() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("gameservices.json.damaged-"))
                found.push_back(entry.path());
        return found;
    }
    // Runs a frame, which delivers the answers asked for before it.
    void Deliver() { engine.Frame(1 / 60.0, 1 / 60.0); }
    // Empty means no answer yet, which is not the same as an answer of false. It keeps its value
    // until the next answer or a reset, so an old one could satisfy a later check.
    std::optional<bool> answer;
    // The callback writes through this, so the fixture has to be alive when the answer is
    // delivered.
    platform::GameServices::Answer Keep() {
        return [this](bool success) { answer = success; };
    }

    fs::path folder;
    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
};

TEST_F(LocalGameServicesTest, ReportsAreKeptOnDiskAndReadBackByTheNextLaunch) {
    {
        // The block ends this instance before the next one opens the folder, like a game that has
        // quit.
        LocalGameServices local(engine, folder);
        local.ReportProgress("bronze", 100, Keep());
        // Tests that the optional is empty, not that the answer is false.
        EXPECT_FALSE(answer) << "answers come in a later frame";
        Deliver();
        EXPECT_EQ(answer, true);
        local.ReportProgress("silver", 40.5, {});
        local.ReportProgress("silver", 12, {}); // progress only rises
        local.ReportProgress("gold", 250, {});  // held to 100
        local.ReportScore("high", 30, {});
        local.ReportScore("high", 12, {}); // the best stays
        // The lowest int64 is a score like any other. If a board without an entry counted as
        // holding 0, this report would be dropped as no improvement.
        local.ReportScore("low", std::numeric_limits<int64_t>::min(), {});
        Deliver();
    }
    const LocalGameRecord expected{{{"bronze", 100}, {"silver", 40.5}, {"gold", 100}},
                                   {{"high", 30}, {"low", std::numeric_limits<int64_t>::min()}}};
    LocalGameServices next(engine, folder);
    EXPECT_EQ(next.Record(), expected);
    EXPECT_TRUE(Damaged().empty());
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("gameservices.json.tmp"))
            << "a temporary file was left: " << entry.path();
    EXPECT_TRUE(engine.GetLog().Lines().empty());

    std::string problem;
    // A round trip through the text alone: the fraction 40.5 and the lowest int64 must both come
    // back exactly.
    EXPECT_EQ(DecodeLocalGameRecord(EncodeLocalGameRecord(expected), problem), expected) << problem;
}

TEST_F(LocalGameServicesTest, DamagedFileIsMovedAsideAndAFreshRecordStarts) {
    const std::string good = EncodeLocalGameRecord({{{"bronze", 100}}, {{"high", 7}}});
    // Each entry breaks one rule: an empty file, one cut short, a list at the top, an unknown
    // format number, a percent above 100, an id given twice, a score that is no whole number, a
    // score one above the int64 maximum of 9223372036854775807, and an extra key. A single breach
    // makes the whole file damaged; no part of it is kept.
    const std::vector<std::string> damaged = {
        "",
        good.substr(0, good.size() / 2),
        "[1,2,3]",
        R"({"format":2,"achievements":[],"scores":[]})",
        R"({"format":1,"achievements":[{"id":"a","percent":101}],"scores":[]})",
        R"({"format":1,"achievements":[{"id":"a","percent":1},{"id":"a","percent":2}],"scores":[]})",
        R"({"format":1,"achievements":[],"scores":[{"board":"b","best":1.5}]})",
        R"({"format":1,"achievements":[],"scores":[{"board":"b","best":9223372036854775808}]})",
        R"({"format":1,"achievements":[],"scores":[],"extra":0})",
    };
    for (const std::string& bytes : damaged) {
        // Clears what the last turn moved aside, so that the count of one below speaks of this
        // turn alone.
        for (const fs::path& old : Damaged())
            fs::remove(old);
        WriteBytes(File(), bytes);
        LocalGameServices local(engine, folder);
        EXPECT_EQ(local.Record(), LocalGameRecord()) << bytes;
        const std::vector<fs::path> aside = Damaged();
        ASSERT_EQ(aside.size(), 1u) << bytes;
        EXPECT_EQ(ReadBytes(aside.front()), bytes);
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_FALSE(engine.GetLog().Lines().empty());
        // The engine and its log live on through all turns, so only the last line belongs to this
        // one.
        EXPECT_NE(engine.GetLog().Lines().back().find("moved it to " + aside.front().string()),
                  std::string::npos)
            << engine.GetLog().Lines().back();

        // The game goes on and the next report writes a good file.
        local.ReportScore("high", 3, Keep());
        Deliver();
        EXPECT_EQ(answer, true);
        // Asks a new instance, which has to read the file; local would answer from memory.
        EXPECT_EQ(LocalGameServices(engine, folder).Record().scores,
                  (std::vector<LocalGameRecord::Score>{{"high", 3}}));
    }
}

// Only a file that was read and is no record is damage. One that cannot be read may be a good record out
// of reach for now: it stays where it is, and this session keeps its scores in memory.
TEST_F(LocalGameServicesTest, AFileThatCannotBeReadIsLeftInPlaceAndNeverWrittenOver) {
    const std::string good = EncodeLocalGameRecord({{{"bronze", 100}}, {{"high", 7}}});
    // make puts the obstacle in the record's place and said is the reason the log line must give.
    // The oversized file is a good record followed by 2 MB of spaces, which JSON allows, so its
    // size is the only thing against it.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(File()); }, "is a folder"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", File()); }, "is not a regular file"},
        {"too large", [&] { WriteBytes(File(), good + std::string(2 << 20, ' ')); }, "is larger than 1 MB"},
        {"no permission",
         [&] {
             WriteBytes(File(), good);
             fs::permissions(File(), fs::perms::none);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "no permission" && ::geteuid() == 0)
            continue; // root reads it anyway
        // remove_all copes with the folder as well as with files, and for the symbolic link it
        // removes the link and leaves its target alone.
        fs::remove_all(File());
        c.make();
        // symlink_status describes the link itself, where status would follow it to the device.
        // The comparison below thus shows that the link is still there.
        const auto before = fs::symlink_status(File()).type();
        const size_t linesBefore = engine.GetLog().Lines().size();
        LocalGameServices local(engine, folder);
        EXPECT_EQ(local.Record(), LocalGameRecord()) << c.name;
        ASSERT_EQ(engine.GetLog().Lines().size(), linesBefore + 1) << c.name;
        const std::string& line = engine.GetLog().Lines().back();
        EXPECT_NE(line.find(File().string() + ": "), std::string::npos) << line;
        EXPECT_NE(line.find(c.said), std::string::npos) << line;
        EXPECT_NE(line.find("left in place"), std::string::npos) << line;

        // The score is accepted in memory but answered with false, because the answer tells
        // whether the record reached the disk. The save must not replace the unreadable file to
        // get there.
        local.ReportScore("high", 3, Keep());
        Deliver();
        EXPECT_EQ(answer, false) << c.name << ": nothing is on disk";
        EXPECT_EQ(local.Record().scores, (std::vector<LocalGameRecord::Score>{{"high", 3}}))
            << "kept in memory";
        EXPECT_EQ(fs::symlink_status(File()).type(), before) << c.name;
        EXPECT_TRUE(Damaged().empty()) << c.name;
        EXPECT_EQ(engine.GetLog().Lines().size(), linesBefore + 1) << c.name << ": one line for the session";
    }
}

TEST_F(LocalGameServicesTest, FailedWriteAnswersFailureAndIsLogged) {
    WriteBytes(folder / "blocker", "a file where the folder should be");
    // A path that runs through a regular file cannot be created. Opening the services there must
    // still work, with the trouble showing up as a failed answer to the report.
    LocalGameServices local(engine, folder / "blocker" / "data");
    local.ReportScore("high", 5, Keep());
    Deliver();
    EXPECT_EQ(answer, false);
    ASSERT_EQ(engine.GetLog().Lines().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(engine.GetLog().Lines()[0].rfind("gameservices: could not create ", 0), 0u);

    local.SignIn(Keep());
    Deliver();
    EXPECT_EQ(answer, true) << "signing in locally needs no file";
}

TEST_F(LocalGameServicesTest, FailedSaveAnswersFailureUntilTheRecordIsOnDisk) {
    // A file where the folder should be stops every file call, root's too.
    const fs::path blocker = folder / "blocker";
    WriteBytes(blocker, "a file where the folder should be");
    LocalGameServices local(engine, blocker / "data");
    // After the first turn memory already holds the 5, so the repeats bring nothing new. They must
    // still answer false: success depends on the record being on disk, not on there being
    // something to change.
    for (int attempt = 0; attempt < 3; ++attempt) {
        answer.reset();
        local.ReportScore("high", 5, Keep());
        Deliver();
        EXPECT_EQ(answer, false) << "attempt " << attempt << ": nothing is on disk yet";
    }
    answer.reset();
    local.ReportProgress("bronze", 100, Keep());
    Deliver();
    EXPECT_EQ(answer, false);

    fs::remove(blocker);
    // Again no better score, yet this report has to trigger the save that is still owed, and
    // "bronze" goes to disk with it.
    local.ReportScore("high", 5, Keep());
    Deliver();
    EXPECT_EQ(answer, true);
    const LocalGameRecord expected{{{"bronze", 100}}, {{"high", 5}}};
    EXPECT_EQ(LocalGameServices(engine, blocker / "data").Record(), expected)
        << "the save that worked carries the reports that failed before it";
}

TEST_F(LocalGameServicesTest, TwoGamesOnOneFolderLoseNoScoreAndNoUnlock) {
    LocalGameServices first(engine, folder);
    LocalGameServices second(engine, folder);
    first.ReportScore("high", 50, {});
    // The second game opened before anything was saved and does not know of the 50. Its save has
    // to merge with the file; writing its own record over it would lower the score to 30.
    second.ReportScore("high", 30, {}); // lower than what the first game saved
    second.ReportProgress("silver", 100, {});
    first.ReportProgress("bronze", 100, {});
    first.ReportProgress("gold", 40, {});
    second.ReportProgress("gold", 25, {});
    second.ReportScore("low", 7, {});
    // Only the last report asks for an answer. The 3 loses to the 7 that the second game saved
    // just before, so this save takes a better score from the file.
    first.ReportScore("low", 3, Keep());
    Deliver();
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(engine.GetLog().Lines().empty());

    // "silver" comes first because the second game saved it before the first game reported
    // "bronze". Of the two values for "gold", 40 and 25, the higher stays.
    const LocalGameRecord expected{{{"silver", 100}, {"bronze", 100}, {"gold", 40}},
                                   {{"high", 50}, {"low", 7}}};
    EXPECT_EQ(LocalGameServices(engine, folder).Record(), expected);
    EXPECT_EQ(first.Record(), expected) << "a save also brings in what the other game saved";
}

TEST_F(LocalGameServicesTest, TwoProcessesSavingAtOnceLoseNothing) {
    // Each report comes from a game just started, which knows only what the file held when it opened, so
    // a report lost to the other process's save in between would not be written again by a later one.
    constexpr int kReports = 40;
    // Runs in a forked child and never returns. It leaves through _Exit, which skips destructors
    // and exit handlers; otherwise the child would carry on as a second copy of the test and its
    // fixture would delete the folder the other processes use.
    const auto play = [&](const std::string& name) {
        // An engine of its own starts with an empty log, so the exit code tells only of problems
        // this child met.
        engine::Registry childRegistry;
        platform::Services childServices;
        engine::Engine childEngine{childRegistry, childServices, nullptr};
        for (int n = 1; n <= kReports; ++n) {
            // No frame is ever run here, so the saves cannot depend on one; only answers wait for
            // a frame.
            LocalGameServices local(childEngine, folder);
            local.ReportScore(name, n, {});
            local.ReportProgress(name + "-" + std::to_string(n), 100, {});
        }
        std::_Exit(childEngine.GetLog().Lines().empty() ? 0 : 1);
    };
    pid_t children[2];
    const std::string names[2] = {"left", "right"};
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0)
            play(names[i]);
    }
    // Both children must have ended before the file is read, or reports still to come would look
    // lost.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED is tested first because the exit code means nothing for a child killed by a
        // signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child logged a problem";
    }
    const LocalGameRecord record = LocalGameServices(engine, folder).Record();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(
            std::find(record.scores.begin(), record.scores.end(), LocalGameRecord::Score{name, kReports}),
            record.scores.end());
        for (int n = 1; n <= kReports; ++n)
            EXPECT_NE(std::find(record.achievements.begin(), record.achievements.end(),
                                LocalGameRecord::Achievement{name + "-" + std::to_string(n), 100}),
                      record.achievements.end())
                << n;
    }
    // The searches above prove that nothing is missing; these totals prove that nothing is there
    // twice or besides. Each name has one best score, 40, and 40 unlocks, which makes 2 scores and
    // 80 achievements.
    EXPECT_EQ(record.scores.size(), 2u);
    EXPECT_EQ(record.achievements.size(), 2u * kReports);
}

TEST_F(LocalGameServicesTest, FileDamagedWhileTheGameRunsIsMovedAsideByTheNextSave) {
    LocalGameServices local(engine, folder);
    local.ReportScore("high", 9, {});
    // Spoils the file after local has opened and saved it, so the damage can come to light only
    // when the next save looks at the file again before writing.
    WriteBytes(File(), "written over by something else");
    local.ReportProgress("bronze", 100, Keep());
    Deliver();
    EXPECT_EQ(answer, true);
    const std::vector<fs::path> aside = Damaged();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside.front()), "written over by something else");
    // The 9 was in the file that got spoiled, so it can only come from the memory of the running
    // game.
    EXPECT_EQ(LocalGameServices(engine, folder).Record(), (LocalGameRecord{{{"bronze", 100}}, {{"high", 9}}}))
        << "this game's record is written again in full";
}

TEST_F(LocalGameServicesTest, ScreensShowTheRecordUntilClosed) {
    LocalGameServices local(engine, folder);
    EXPECT_EQ(local.Screen().open, Kind::None);
    // The result tells whether there was a screen to close: false here, true once one is open.
    EXPECT_FALSE(local.CloseScreen());

    local.ShowAchievementsUI();
    GameServicesScreen screen = local.Screen();
    EXPECT_EQ(screen.open, Kind::Achievements);
    EXPECT_EQ(screen.title, "Achievements");
    EXPECT_TRUE(screen.rows.empty());
    EXPECT_EQ(screen.placeholder, "No achievements yet");

    // The achievements screen is still open. Asking for it again must show the new rows without
    // another ShowAchievementsUI and without a frame in between.
    local.ReportProgress("bronze", 100, {});
    local.ReportProgress("silver", 40.9, {});
    screen = local.Screen();
    ASSERT_EQ(screen.rows.size(), 2u);
    EXPECT_EQ(screen.rows[0].name, "bronze");
    EXPECT_EQ(screen.rows[0].value, "Unlocked");
    EXPECT_TRUE(screen.rows[0].complete);
    // 40.9 is cut down to 40, not rounded up to 41.
    EXPECT_EQ(screen.rows[1].value, "40%");
    EXPECT_FALSE(screen.rows[1].complete);

    local.ReportScore("high", 1234, {});
    // Opening the leaderboards takes the place of the achievements screen, which need not be
    // closed first.
    local.ShowLeaderboardsUI();
    screen = local.Screen();
    EXPECT_EQ(screen.title, "Leaderboards");
    ASSERT_EQ(screen.rows.size(), 1u);
    EXPECT_EQ(screen.rows[0].name, "high");
    EXPECT_EQ(screen.rows[0].value, "1234");

    EXPECT_TRUE(local.CloseScreen());
    EXPECT_EQ(local.Screen().open, Kind::None);
    EXPECT_TRUE(local.Screen().rows.empty());
}

TEST_F(LocalGameServicesTest, ScreensShowTheDisplayNameOfAnIdAndTheIdWhenItHasNone) {
    LocalGameServices local(engine, folder,
                            {.names = {{"tessarin.bronze", "Bronze Monkey"},
                                       {"tessarin.high", "High Score"},
                                       {"tessarin.blank", ""}}});
    // The three ids cover the three cases of the lookup: one with a name, one missing from the map
    // and one mapped to an empty name. The last two both fall back to the id.
    local.ReportProgress("tessarin.bronze", 100, {});
    local.ReportProgress("tessarin.silver", 50, {});
    local.ReportProgress("tessarin.blank", 10, {});
    local.ReportScore("tessarin.high", 7, {});
    local.ShowAchievementsUI();
    const GameServicesScreen achievements = local.Screen();
    ASSERT_EQ(achievements.rows.size(), 3u);
    EXPECT_EQ(achievements.rows[0].name, "Bronze Monkey");
    EXPECT_EQ(achievements.rows[1].name, "tessarin.silver");
    EXPECT_EQ(achievements.rows[2].name, "tessarin.blank") << "an empty name is no name";
    local.ShowLeaderboardsUI();
    ASSERT_EQ(local.Screen().rows.size(), 1u);
    EXPECT_EQ(local.Screen().rows[0].name, "High Score");
    EXPECT_EQ(local.Record().scores[0].board, "tessarin.high") << "the file keeps the ids";
}

TEST_F(LocalGameServicesTest, SignInAndReportsFailAsTheOptionsSay) {
    // signedIn and reported are the answers to expect. A failure value of 1 has to fail every
    // time, and one kind of failure must leave the other kind of call alone.
    struct Case {
        const char* name;
        LocalGameServices::Options options;
        bool signedIn, reported;
    };
    for (const Case& c :
         {Case{"all succeed", {}, true, true}, Case{"sign-in fails", {.signInFailure = 1}, false, true},
          Case{"reports fail", {.reportFailure = 1}, true, false}}) {
        SCOPED_TRACE(c.name);
        // The case before may have left a record; without this, the case whose reports fail would
        // find "bronze" and "high" already saved.
        fs::remove(File());
        LocalGameServices local(engine, folder, c.options, 3);
        local.SignIn(Keep());
        Deliver();
        EXPECT_EQ(answer, c.signedIn);
        // From the second round on the reports bring nothing new, and they must be answered as the
        // first ones were.
        for (int i = 0; i < 3; ++i) {
            answer.reset();
            local.ReportProgress("bronze", 100, Keep());
            Deliver();
            EXPECT_EQ(answer, c.reported);
            answer.reset();
            local.ReportScore("high", 9, Keep());
            Deliver();
            EXPECT_EQ(answer, c.reported);
        }
        // A failed report never reached the service: nothing of it is kept, in memory or on disk.
        const LocalGameRecord kept =
            c.reported ? LocalGameRecord{{{"bronze", 100}}, {{"high", 9}}} : LocalGameRecord{};
        EXPECT_EQ(local.Record(), kept);
        EXPECT_EQ(LocalGameServices(engine, folder).Record(), kept);
    }
}

TEST(LocalGameServicesOptions, ComeFromTheSettingsWithANamePerConfiguredId) {
    auto settings = config::Settings::LoadDefaults(fs::path(TESSARIN_DATA) / "settings.json");
    settings.Set("gameServices.reportFail", "0.5");
    // An empty name set on purpose has to pass through the options as it is. Falling back to the
    // id is left to the screens.
    settings.Set("gameServices.name.achievement_silver_bull", "");
    const auto options = app::LocalGameServicesOptions(settings);
    EXPECT_DOUBLE_EQ(options.signInFailure, 0);
    EXPECT_DOUBLE_EQ(options.reportFailure, 0.5);
    const std::string board = settings.GetString("gameServices.leaderboard_highscore");
    ASSERT_TRUE(options.names.contains(board));
    // The board's name must be a real one, not the id repeated.
    EXPECT_NE(options.names.at(board), board);
    EXPECT_EQ(options.names.at(settings.GetString("gameServices.achievement_silver_bull")), "");

    // Both values are limited to 1, so 1.5 has to be refused with an error that names the key.
    for (const char* key : {"gameServices.signInFail", "gameServices.reportFail"}) {
        auto bad = settings;
        bad.Set(key, "1.5");
        try {
            app::LocalGameServicesOptions(bad);
            ADD_FAILURE() << key << " 1.5 was taken";
        } catch (const config::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace desktop
