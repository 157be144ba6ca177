/*
 * Feeds short scripts to the scenario runner and checks the exit code and the text written to its
 * two streams. RunScript is the way in for all the tests: it builds a runner over a fixture
 * directory, runs the script and returns what came out as an Outcome. Most behaviour is covered by
 * a table of scripts run through one parameterised test; the tests after it cover what the table
 * cannot express, such as the shape of a dump and the number of error lines.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScenarioRunner.h"

namespace {

// In the cases here the code is 0 when the script ran through, 1 when an expectation, an until or
// the loading of a screen failed, and 2 when the script itself is wrong.
struct Outcome {
    int code;
    std::string out, err;
};

// `fixture` names a directory below TESSARIN_FIXTURES that holds the game data to run on.
Outcome RunScript(const std::string& script, const char* fixture = "runner") {
    std::ostringstream out, err;
    // The options carry pointers to both streams, so the streams are declared before the runner
    // and live longer than it does.
    app::RunnerOptions options{std::filesystem::path(TESSARIN_FIXTURES) / fixture, false, &out, &err};
    app::ScenarioRunner runner(options);
    std::istringstream in(script);
    int code = runner.Run(in);
    return {code, out.str(), err.str()};
}

struct Case {
    const char* name;
    const char* script;
    int code;
    const char* err; // a part of what goes to standard error ("" for nothing)
};

// Names the case in test listings instead of printing its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ScenarioRunnerCase : public testing::TestWithParam<Case> {};

// The code is compared exactly, the message only in part. The row checked_before_running shows why
// both matter: its second line would fail with code 1, yet the bad third line gives code 2, so the
// whole script is checked before any of it runs.
TEST_P(ScenarioRunnerCase, ExitCodeAndMessage) {
    const Case& c = GetParam();
    Outcome o = RunScript(c.script);
    EXPECT_EQ(o.code, c.code) << o.err;
    // An empty err asks for silence: nothing at all may have been written to standard error.
    if (*c.err)
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    else
        EXPECT_EQ(o.err, "");
}

// Frame counts include the one that start runs. In run_counts_frames, run 0.25 at 0.1 s a frame
// needs three frames, which makes frame 4 and a game time of 0.3. In the tap row the app quits in
// frame 3, and the five frames asked for after that add nothing. In clock_and_frames three frames
// of 0.5 s move the clock by 1.5 s, read as one whole second later, and wall -3600 then sets it
// back an hour.
const Case kCases[] = {
    {"class_values_before_launch",
     "expect GameProps.m_RewardTimeoutMinutes == 30\nexpect GameProps.m_IsGameOver == false\n"
     "expect GameProps.m_Leaderboard_Highscore == null\nexpect GameProps.m_LocalCulture == \"\"\n",
     0, ""},
    {"failing_expect_prints_actual", "# a comment\nexpect GameProps.m_RewardTimeoutMinutes == 31\n", 1,
     "expect failed at line 2: GameProps.m_RewardTimeoutMinutes == 31 (actual: 30)"},
    {"first_failure_stops", "expect frame == 1\nexpect frame == 0\n", 1, "expect failed at line 1"},
    {"unknown_command", "start\nfly 3\n", 2, "script error at line 2: unknown command 'fly'"},
    {"checked_before_running", "start\nexpect frame == 99\nframes x\n", 2, "script error at line 3"},
    {"needs_running_app", "frames 1\n", 2, "script error at line 1: 'frames' needs a running app"},
    {"malformed_value", "expect frame == [1,\n", 2, "script error at line 1: unterminated value"},
    {"extra_argument", "seed 3 4\n", 2, "script error at line 1: unexpected '4'"},
    {"unknown_culture", "culture xx-NOPE\n", 2, "unknown culture"},
    {"unknown_setting", "setting no.such.key 1\n", 2, "unknown setting 'no.such.key'"},
    {"setting_of_wrong_type", "setting engine.fixedStep fast\n", 2, "takes a number"},
    {"unknown_operation", "start\ncall GameProps.Fly\n", 2, "class 'GameProps' has no operation 'Fly'"},
    {"wrong_argument_count", "start\ncall GameProps.QuitNative 1\n", 2, "takes 0 argument(s)"},
    {"set_wrong_type", "set GameProps.m_Step \"fast\"\n", 2, "script error at line 1: expected a number"},
    {"set_unknown_field", "set GameProps.m_Nothing 1\n", 2, "GameProps has no field 'm_Nothing'"},
    {"operators",
     "expect GameProps.m_MusicButton contains \"Sound\"\nexpect GameProps.m_MusicButton !contains \"Music\"\n"
     "expect GameProps.m_MusicButton matches \"^Button_\"\nexpect GameProps.m_MusicButton.length == 12\n"
     "expect GameProps.m_RewardTimeoutMinutes >= 30\nexpect GameProps.m_RewardTimeoutMinutes ~= 30.00005\n"
     "expect GameProps.m_RewardTimeoutMinutes == 30.0\nexpect nowhere.at.all == null\n",
     0, ""},
    {"bad_regular_expression", "expect GameProps.m_MusicButton matches \"(\"\n", 2,
     "not a regular expression"},
    {"set_carries_into_launch", "set GameProps.m_Step 0.25\nstart\nexpect GameProps.m_Step == 0.25\n", 0, ""},
    {"quoted_words", "version \"1.2 beta\"\nstart\nframes 1\n", 0, ""},
    {"clock_and_frames",
     "clock 2026-03-04T05:06:07\nstart\nexpect wallclock == \"2026-03-04T05:06:07\"\ndt 0.5\nframes 3\n"
     "expect wallclock == \"2026-03-04T05:06:08\"\nwall -3600\nexpect wallclock == \"2026-03-04T04:06:08\"\n",
     0, ""},
    {"run_counts_frames", "start\ndt 0.1\nrun 0.25\nexpect frame == 4\nexpect time.game ~= 0.3\n", 0, ""},
    {"stall_moves_real_time_only_partly_in_game",
     "start\nstall 5\nexpect time.real ~= 5\nexpect time.game ~= 0.33333\n", 0, ""},
    {"tap_presses_then_releases_on_button",
     "start\ntap 540 1560\nframes 1\nexpect quit == false\nframes 1\nexpect quit == true\nframes 5\n"
     "expect frame == 3\n",
     0, ""},
    {"until_gives_up", "start\nuntil GameProps.m_IsGameOver == true 0.5\n", 1,
     "until failed at line 2: GameProps.m_IsGameOver == true within 0.5"},
    {"relaunch_starts_class_values_afresh_and_keeps_prefs",
     "prefs Tutorial bool true\nstart\nset GameProps.m_Step 2\nframes 3\nrelaunch\nexpect GameProps.m_Step "
     "== 0\n"
     "expect prefs.Tutorial == true\nexpect frame == 1\nexpect scene == 0\n",
     0, ""},
    {"prefs_types",
     "prefs A int 7\nprefs B string \"x y\"\nprefs C bool false\nprefs A delete\nexpect prefs.A == null\n"
     "expect prefs.B == \"x y\"\nexpect prefs.C == false\n",
     0, ""},
    {"prefs_int_out_of_range", "prefs A int 4294967296\n", 2, "32-bit integer"},
    {"culture_captured_at_launch",
     "culture de-DE\nexpect GameProps.m_LocalCulture == \"\"\nstart\nexpect GameProps.m_LocalCulture == "
     "\"de-DE\"\n"
     "culture fr-FR\nrelaunch\nexpect GameProps.m_LocalCulture == \"fr-FR\"\n",
     0, ""},
    {"hidden_objects_are_found", "start\nexpect objects.0.children.1.active == false\n", 0, ""},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRunnerCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioRunner, DumpPrintsOneLineOfJson) {
    // Without a path dump prints the whole state; with one it prints the value found there.
    Outcome o = RunScript("start\ndump\ndump objects.0.children.0.text\n");
    // An assertion, since a failed script would leave no JSON to parse below.
    ASSERT_EQ(o.code, 0) << o.err;
    // Each dump is read as a single line. Had the first been spread over several, parsing it would
    // throw and the second read would not find the label's text.
    std::istringstream lines(o.out);
    std::string whole, text;
    std::getline(lines, whole);
    std::getline(lines, text);
    auto state = nlohmann::json::parse(whole);
    for (const char* member :
         {"quit", "scene", "frame", "time", "wallclock", "prefs", "log", "pending", "services", "GameProps"})
        EXPECT_TRUE(state.contains(member)) << member;
    // The value is printed as JSON, so a text keeps its quotes.
    EXPECT_EQ(text, "\"Fixture\"");
}

TEST(ScenarioRunner, BadLayoutDataStopsTheStartWithOneLine) {
    // The script is well formed and the fault lies in the fixture's data, hence code 1 and not 2.
    // The message has to name the file, the object, the field and the reason.
    Outcome o = RunScript("start\n", "badlayout");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("menu.json: object 'Canvas/Broken' field 'button.onClick': class 'GameProps' has no "
                         "operation 'NoSuchOperation'"),
              std::string::npos)
        << o.err;
    // One newline means one message, with no further errors following from the first.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
}

TEST(ScenarioRunner, MissingScreenIsAClearFailure) {
    // No start comes before it: unlike frames, load is not refused for want of a running app, and
    // fails on the absent layout instead.
    Outcome o = RunScript("load 7\n");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("no layout data for screen 7"), std::string::npos) << o.err;
}

} // namespace
