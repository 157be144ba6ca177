/*
 * Runs the game headless on a small fixture and follows sign-in, achievement reports, scores and
 * screens from the controller to a recorded client and back. Requests reach the client at once,
 * while its answers arrive in the next frame, so the tests step a frame before they look at the
 * log or the sign-in flag. GameServicesGame drives most tests directly, and the last two go
 * through scenario scripts. Achievement reports look up their record in a static table of
 * GameProps, so GameProps::SetAchievements must come before them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "backends/headless/RecordedGameServices.h"
#include "engine/Engine.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAchievements.h"
#include "online/GameServiceIds.h"
#include "online/GameServicesController.h"

namespace Tessarin {
namespace {

using Report = headless::RecordedGameServices::ProgressReport;
using Score = headless::RecordedGameServices::ScoreReport;

// The game on a fixture whose menu holds nothing but the game-services controller, with the recorded
// client (or none), stepped one frame at a time.
class GameServicesGame {
public:
    // Static, so that RunScript can open the same fixture without building a GameServicesGame.
    static std::filesystem::path Dir() { return std::filesystem::path(TESSARIN_FIXTURES) / "gameservices"; }

    // The members are built in the order of their declaration, so game_ exists by the time client
    // is read from it. Moving client above game_ would read from an object not yet built.
    explicit GameServicesGame(bool withClient = true)
        : game_(Options(withClient)), client(game_.GetGameServices()) {}

    // The menu screen with its controller; its first frame has run.
    void Launch() { game_.Launch(0, false); }
    // One frame is enough for an answer: what was asked before the call has been answered when it
    // returns.
    void Step(int frames = 1) { game_.Frames(frames); }
    engine::Engine& Engine() { return game_.GetEngine(); }
    engine::Registry& Registry() { return game_.GetRegistry(); }
    // Dereferences the static instance, so call it only after Launch, whose first frame brings the
    // controller into being.
    GameServicesController& Controller() { return *GameServicesController::instance; }
    const std::vector<std::string>& Log() { return game_.LogLines(); }

private:
    static app::HeadlessOptions Options(bool withClient) {
        app::HeadlessOptions options;
        options.dataDir = Dir();
        options.version = "1.0";
        // An explicit null is an override that leaves the game without a scripted client. An
        // option left alone gets the recorded one.
        if (!withClient)
            options.services.gameServices = nullptr;
        return options;
    }

    // Must stay declared before client, which is initialised from it.
    app::HeadlessGame game_;

public:
    // The scripted client, or null.
    headless::RecordedGameServices* client;
};

TEST(GameServicesControllerTest, SignsInOnceOnItsFirstFrameAndKeepsTheAnswer) {
    for (bool succeeds : {true, false}) {
        GameServicesGame game;
        // Set before the launch, because the controller asks during the launch frame.
        game.client->SetSignInSucceeds(succeeds);
        game.Launch();
        ASSERT_TRUE(GameServicesController::instance);
        EXPECT_TRUE(game.client->Activated());
        EXPECT_EQ(game.client->SignInsAsked(), 1);
        // The flag starts false, so this line tells something only in the failing run. In the
        // succeeding run it is false before and after the answer.
        EXPECT_FALSE(game.Controller().m_GameServicesAuthFailed) << "answered before the next frame";

        game.Step();
        EXPECT_EQ(game.Controller().m_GameServicesAuthFailed, !succeeds);

        // Nothing asks again, also across screen changes: the controller's object survives them.
        game.Engine().LoadScreen(1);
        // Thirty frames on the new screen give a second request time to show in the count below.
        game.Step(30);
        ASSERT_TRUE(GameServicesController::instance);
        EXPECT_EQ(game.Engine().ActiveScreen(), 1);
        EXPECT_EQ(game.client->SignInsAsked(), 1);
        EXPECT_EQ(game.Controller().m_GameServicesAuthFailed, !succeeds);
    }
}

// Indexes 0 and 11 are the first and last of the twelve records, so a lookup that is off by one
// fails at one end or the other.
TEST(GameServicesControllerTest, AchievementReportNamesTheRecordOfTheIndexAndLogsTheAnswer) {
    GameServicesGame game;
    game.Launch();
    game.Step();
    GameProps::SetAchievements();

    game.Controller().ReportAchievment(0, 100.0f);
    game.Controller().ReportAchievment(11, 33.3f);
    // The controller takes a float and the client records a double, so the expected value is 33.3f
    // widened. The double literal 33.3 is a different number and would not compare equal.
    EXPECT_EQ(game.client->Achievements(),
              (std::vector<Report>{{"ach.bronze_monkey", 100.0}, {"ach.golden_dragon", double{33.3f}}}));
    EXPECT_TRUE(game.Log().empty()) << "the answers come in the next frame";

    game.Step();
    // Each report gets its own answer, so two reports leave two equal lines. Comparing the whole
    // log also shows that nothing else was written.
    EXPECT_EQ(game.Log(), (std::vector<std::string>{"OnAchievmentSuccess !!!", "OnAchievmentSuccess !!!"}));
}

// Covers the index just past the end, a negative one, and index 0 while there is no table. A
// missing table counts as holding 0 records and is not dereferenced.
TEST(GameServicesControllerTest, IndexOutsideTheTableIsLoggedAndReportsNothing) {
    struct Case {
        int32_t index;
        bool tableBuilt;
        const char* line;
    };
    for (const Case& c :
         {Case{12, true, "ReportAchievment: no achievement at index 12 (the table holds 12)"},
          Case{-1, true, "ReportAchievment: no achievement at index -1 (the table holds 12)"},
          Case{0, false, "ReportAchievment: no achievement at index 0 (the table holds 0)"}}) {
        // A new game for each case: the last one expects no table although the two before it built
        // theirs, so the static table must not outlive its game.
        GameServicesGame game;
        game.Launch();
        game.Step();
        if (c.tableBuilt)
            GameProps::SetAchievements();
        game.Controller().ReportAchievment(c.index, 100.0f);
        // One frame more than an answer needs, so an answer to a report wrongly sent would be in
        // the log as well.
        game.Step(2);
        EXPECT_TRUE(game.client->Achievements().empty()) << c.index;
        EXPECT_EQ(game.Log(), std::vector<std::string>{c.line});
    }
}

TEST(GameServicesControllerTest, ReportsGoOutWhileSignedOutAndTheirFailureIsOnlyLogged) {
    GameServicesGame game;
    // The scripted failure covers more than the sign-in: reports made while signed out are
    // answered with failure too.
    game.client->SetSignInSucceeds(false);
    game.Launch();
    game.Step();
    ASSERT_TRUE(game.Controller().m_GameServicesAuthFailed);
    GameProps::SetAchievements();

    game.Controller().ReportAchievment(1, 100.0f);
    // The largest int32_t must reach the client unchanged. A detour through float would round it
    // to 2147483648.
    game.Controller().SubmitScoreToLeaderBoard(2147483647, "board.high");
    game.Step();
    // The client records a request when it is made, whatever the answer, so both lists are filled
    // although both requests fail.
    EXPECT_EQ(game.client->Achievements(), (std::vector<Report>{{"ach.silver_monkey", 100.0}}));
    EXPECT_EQ(game.client->Leaderboard(), (std::vector<Score>{{"board.high", 2147483647}}));
    // The answers are logged in the order of the requests, the achievement first and then the
    // score.
    EXPECT_EQ(game.Log(), (std::vector<std::string>{"OnAchievmentFailure !!!", "ReportScore - False"}));
    EXPECT_TRUE(game.Controller().m_GameServicesAuthFailed);
}

TEST(GameServicesControllerTest, ScoreAnswerAndScreensAfterASuccessfulSignIn) {
    GameServicesGame game;
    game.Launch();
    game.Step();
    // Neither the negative score nor the free wording of the board name is checked on the way:
    // both arrive as given.
    game.Controller().SubmitScoreToLeaderBoard(-5, "any board");
    game.Controller().ShowLeaderBoard();
    game.Controller().ShowAchievementsUI();
    game.Step();
    EXPECT_EQ(game.client->Leaderboard(), (std::vector<Score>{{"any board", -5}}));
    EXPECT_EQ(game.client->Screens(), (std::vector<std::string>{"leaderboard", "achievements"}));
    // Opening the two screens writes no line, so the score's answer is the whole log.
    EXPECT_EQ(game.Log(), std::vector<std::string>{"ReportScore - True"});
}

TEST(GameServicesControllerTest, WithoutAClientEveryRequestIsALoggedFailure) {
    GameServicesGame game(false);
    game.Launch();
    // Without a client the sign-in still ends in an answer, a failure, which sets the flag as a
    // refused sign-in does.
    game.Step();
    EXPECT_TRUE(game.Controller().m_GameServicesAuthFailed);
    GameProps::SetAchievements();
    game.Controller().ReportAchievment(0, 100.0f);
    game.Controller().SubmitScoreToLeaderBoard(10, "board.high");
    game.Controller().ShowLeaderBoard();
    game.Step();
    const std::vector<std::string>& log = game.Log();
    // Searches for single lines instead of comparing the whole log, as other lines may stand
    // between them here.
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("OnAchievmentFailure !!!"));
    EXPECT_TRUE(has("ReportScore - False"));
    // A missing client is an expected state, so it may leave ordinary lines in the log but none
    // marked as an error.
    for (const std::string& line : log)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST(GameServicesControllerTest, BonusReportReachesTheControllerOnlyWhenItExists) {
    GameServicesGame game;
    // GameServicesController::instance is still null here, so the call must return without using
    // it.
    ReportBonusAchievement(0, 100.0f); // before any controller: skipped
    game.Launch();
    game.Step();
    GameProps::SetAchievements();
    ReportBonusAchievement(2, 100.0f);
    // Only the report for index 2 is there: the one made before the launch was dropped, not kept
    // for later.
    EXPECT_EQ(game.client->Achievements(), (std::vector<Report>{{"ach.golden_monkey", 100.0}}));
}

TEST(GameServicesIdsTest, TableIsBuiltOnceFromTheLaunchSettings) {
    GameServicesGame game;
    // The dump goes through the registry's class description, so a table not yet built shows as
    // null, not as an empty list.
    nlohmann::json dump = app::DumpClass(*game.Registry().Find("GameProps"));
    EXPECT_TRUE(dump["m_OrvAchievement"].is_null());
    EXPECT_TRUE(GameServiceIds::leaderboard_highscore.empty()) << "read at launch, not before";

    game.Launch();
    GameProps::SetLeaderboards();
    GameProps::SetAchievements();
    EXPECT_EQ(GameProps::m_Leaderboard_Highscore, "board.high");
    // The order matters as much as the values, because ReportAchievment takes a position in this
    // table: index 11 is the golden dragon.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"ach.bronze_monkey", 100},  {"ach.silver_monkey", 250},  {"ach.golden_monkey", 400},
        {"ach.bronze_bull", 550},    {"ach.silver_bull", 700},    {"ach.golden_bull", 900},
        {"ach.bronze_tiger", 1100},  {"ach.silver_tiger", 1300},  {"ach.golden_tiger", 1600},
        {"ach.bronze_dragon", 1900}, {"ach.silver_dragon", 2200}, {"ach.golden_dragon", 2500}};
    ASSERT_TRUE(GameProps::m_OrvAchievement);
    std::vector<std::pair<std::string, int32_t>> built;
    for (const OrvAchievement& a : *GameProps::m_OrvAchievement) {
        EXPECT_EQ(a.m_Type, AchievementType::planks);
        EXPECT_EQ(a.m_CurrentValue, 0);
        built.emplace_back(a.m_ID, a.m_CompletionValue);
    }
    EXPECT_EQ(built, expected);

    // Later menu starts find the table and leave it as it is.
    GameServiceIds::achievement_bronze_monkey = "changed";
    // A rebuild would take up the identifier changed just above, or append twelve more records.
    // The size and the first identifier rule out both.
    GameProps::SetAchievements();
    ASSERT_EQ(GameProps::m_OrvAchievement->size(), 12u);
    EXPECT_EQ(GameProps::m_OrvAchievement->front().m_ID, "ach.bronze_monkey");

    dump = app::DumpClass(*game.Registry().Find("GameProps"));
    ASSERT_EQ(dump["m_OrvAchievement"].size(), 12u);
    EXPECT_EQ(dump["m_OrvAchievement"][11], (nlohmann::json{{"m_Type", "planks"},
                                                            {"m_ID", "ach.golden_dragon"},
                                                            {"m_CompletionValue", 2500},
                                                            {"m_CurrentValue", 0}}));
    // The list as a whole cannot be assigned by path. Only fields inside its records can, as the
    // next test shows.
    EXPECT_THROW(app::SetAtPath(*game.Registry().Find("GameProps"), {"GameProps", "m_OrvAchievement"},
                                nlohmann::json::array()),
                 std::runtime_error);
}

TEST(GameServicesIdsTest, SetReachesOneFieldOfOneRecordAndRefusesTheRest) {
    GameServicesGame game;
    const engine::ClassInfo& props = *game.Registry().Find("GameProps");
    // Puts the class and the table in front of the path, so callers name only the index and the
    // field. Returns the text of the exception, or an empty string when the value was set.
    auto set = [&](std::vector<std::string> path, const nlohmann::json& value) -> std::string {
        path.insert(path.begin(), {"GameProps", "m_OrvAchievement"});
        try {
            app::SetAtPath(props, path, value);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(set({"0", "m_ID"}, "t0"), "the value is null") << "no table before the menu builds it";

    game.Launch();
    GameProps::SetAchievements();
    EXPECT_EQ(set({"0", "m_ID"}, "t0"), "");
    EXPECT_EQ(set({"3", "m_CompletionValue"}, 7), "");
    EXPECT_EQ(GameProps::m_OrvAchievement->at(0).m_ID, "t0");
    EXPECT_EQ(GameProps::m_OrvAchievement->at(3).m_CompletionValue, 7);
    EXPECT_EQ(GameProps::m_OrvAchievement->at(1).m_ID, "ach.silver_monkey") << "only the one record";

    // Each path fails at a different step: an index past the end, a word in place of an index, an
    // unknown field, a path that stops at the record, and one that goes on below a plain value.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"12", "m_ID"}, "index 12 is out of range"},
        {{"first", "m_ID"}, "'first' is not an index"},
        {{"0", "m_Nope"}, "the record has no field 'm_Nope'"},
        {{"0"}, "it cannot be replaced; set one of its members"},
        {{"0", "m_ID", "x"}, "a value has no members"},
    };
    for (const auto& [path, why] : refused)
        EXPECT_EQ(set(path, "t"), why) << path.front();
    // Here the path is good and the value is wrong: a number for a string, then a string that is
    // none of the enumeration's names.
    EXPECT_EQ(set({"0", "m_ID"}, 5), "expected a string");
    EXPECT_EQ(set({"0", "m_Type"}, "stars"), "expected one of the enumeration's names");
    EXPECT_EQ(GameProps::m_OrvAchievement->at(0).m_ID, "t0") << "a refused value changes nothing";
}

// The scripted services of the scenario runner, on the same fixture.
struct Outcome {
    int code;
    std::string out, err;
};

// Runs a script from text in a runner of its own and keeps both output streams. The tests below
// expect code 0 for a script that passes and 2 for one that cannot be read.
Outcome RunScript(const std::string& script) {
    std::ostringstream out, err;
    app::RunnerOptions options{GameServicesGame::Dir(), false, &out, &err};
    app::ScenarioRunner runner(options);
    std::istringstream in(script);
    int code = runner.Run(in);
    return {code, out.str(), err.str()};
}

TEST(GameServicesScenarioTest, SignInAnswerCarriesOverARelaunchAndRecordsStartAfresh) {
    // The script never builds the achievement table, so its report for index 0 reaches no client
    // and services.achievements stays empty. The relaunch empties the records but keeps the
    // scripted sign-in failure, which the flag shows after a frame. Only `signin ok` changes it,
    // for the relaunch that follows.
    Outcome o = RunScript(R"(expect services.leaderboard == []
signin fail
start
frames 1
expect GameServicesController.m_GameServicesAuthFailed == true
call GameServicesController.SubmitScoreToLeaderBoard 42 "board.high"
call GameServicesController.ShowLeaderBoard
call GameServicesController.ShowAchievementsUI
call GameServicesController.ReportAchievment 0 100
expect services.leaderboard == [{"board": "board.high", "score": 42}]
expect services.screens == ["leaderboard", "achievements"]
expect services.achievements == []
frames 1
expect log contains "ReportScore - False"
relaunch
expect services.leaderboard == []
frames 1
expect GameServicesController.m_GameServicesAuthFailed == true
signin ok
relaunch
frames 1
expect GameServicesController.m_GameServicesAuthFailed == false
)");
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST(GameServicesScenarioTest, SigninTakesOkOrFail) {
    // A word that is neither ok nor fail stops the script with its line number, and is not taken
    // as one of the two.
    Outcome o = RunScript("signin maybe\n");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("script error at line 1: signin takes ok or fail"), std::string::npos) << o.err;
}

} // namespace
} // namespace Tessarin
