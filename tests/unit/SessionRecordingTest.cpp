// Recorded sessions: a window session under SDL's dummy driver replays headless to its own expects, and a
// tournament run kept by the recorder verifies while the same run with one tap moved does not.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "app/ScenarioRunner.h"
#include "app/SessionRecorder.h"
#include "app/StateDump.h"
#include "app/TournamentRuns.h"
#include "tests/support/RecordedTournamentRun.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// so a caller's search fails instead of an exception being thrown.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a script headless as --script does; the exit code, with what it said on stderr.
std::pair<int, std::string> Replay(const std::string& script) {
    // The runner is handed the addresses of both streams, so they are declared first and outlive
    // it. What goes to out is dropped; only the code and err reach the caller.
    std::ostringstream out, err;
    app::ScenarioRunner runner(app::RunnerOptions{TESSARIN_DATA, false, &out, &err});
    std::istringstream in(script);
    const int code = runner.Run(in);
    return {code, err.str()};
}

TEST(WindowRecording, AnAutoplayedWindowSessionReplaysHeadlessToTheSameScoreAndScreen) {
    test_support::TempFolder temp{"tessarin-record"};
    const fs::path file = temp.Path() / "session.scn";
    const std::string t = temp.Path().string();
    // The XDG folders all lie in the temporary folder, so the session neither reads nor changes
    // the user's own data. A hang ends after 60 seconds with timeout's code 124, which fails the
    // assert below.
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + t + "/data' XDG_CONFIG_HOME='" + t +
        "/config' XDG_STATE_HOME='" + t + "/state' XDG_RUNTIME_DIR='" + t + "' timeout 60 '" +
        TESSARIN_BINARY + "' --data '" + TESSARIN_DATA + "' --screen 1 --autoplay --seconds 3 --record '" +
        file.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code, and WEXITSTATUS means something only
    // after WIFEXITED has said that the child ended normally.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string script = ReadFile(file);
    std::smatch score;
    // The score to beat comes from the script itself, as the speed of the machine decides how many
    // strikes fit into the session.
    ASSERT_TRUE(
        std::regex_search(script, score, std::regex("expect GameGUIController.m_CurrentScore == (\\d+)")))
        << script;
    // Three seconds at ten strikes each would give about 30, so a bound of 5 leaves room for
    // start-up and a slow machine.
    EXPECT_GT(std::stoi(score[1]), 5) << "autoplay strikes ten times a second";
    // The newline in front ties the word to the start of a line, and the space after it keeps
    // "keyevent" from matching.
    EXPECT_NE(script.find("\nkey "), std::string::npos);
    EXPECT_NE(script.find("\ndt "), std::string::npos);
    EXPECT_NE(script.find("\npause\n"), std::string::npos) << "closing the window is the last frame's pause";

    const auto [code, said] = Replay(script);
    EXPECT_EQ(code, 0) << said;

    // The expects bite: without its first strike the replay scores one less.
    std::string missing = script;
    // Cuts from the newline before the first key line up to, not including, the one that ends it,
    // so its neighbours stay separate lines: "a\nkey X\nb" loses 6 characters at index 1 and
    // becomes "a\nb".
    missing.erase(missing.find("\nkey "),
                  missing.find('\n', missing.find("\nkey ") + 1) - missing.find("\nkey "));
    const auto [missingCode, missingSaid] = Replay(missing);
    // Code 1 is a failed expect; a script broken by the cut would give 2 instead.
    EXPECT_EQ(missingCode, 1);
    EXPECT_NE(missingSaid.find("m_CurrentScore"), std::string::npos) << missingSaid;
}

// Code 1 goes with a well-formed answer that finds nothing waiting for it, code 2 with a line the
// runner cannot accept. Answering "ads init" twice shows that an answer is used up: the first one
// takes the waiting start-up and the second finds none.
TEST(ReplayCommands, AnAnswerNothingWaitsForFailsTheReplayAndAMalformedOneIsAScriptError) {
    struct Case {
        std::string script;
        int code;
        // A fragment looked for in stderr, not the whole message.
        std::string said;
    } cases[] = {
        {"answers recorded\nstart\nanswer http 0 200 \"\"\n", 1, "no http request 0 is waiting"},
        // The version check is request 0; there is no request 1 yet.
        {"answers recorded\nstart\nframes 1\nanswer http 1 200 \"\"\n", 1, "no http request 1"},
        {"answers recorded\nstart\nanswer ads shown reward\n", 1, "no shown video"},
        {"answers recorded\nstart\nanswer ads init\nanswer ads init\n", 1, "no ads start-up"},
        {"start\nanswer ads banner maybe\n", 2, "loaded or failed"},
        {"answers held\n", 2, "recorded"},
        {"start\npointer down 0 10\n", 2, "missing y"},
        {"start\nkeyevent down Space\n", 2, "unknown key 'Space'"},
        {"answer ads init\n", 2, "line 1"},
    };
    for (const Case& c : cases) {
        const auto [code, said] = Replay(c.script);
        EXPECT_EQ(code, c.code) << c.script << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.script << said;
    }
}

// The play screen under the recorder, fed as the window feeds it: frames of uneven length, a press
// held over frames, a screen that loses a strip at the top, a pause with the game standing still and
// the stall after it, a key held down. The replay of what it wrote reaches the same state, well beyond
// the few values its expects name.
TEST(RecordedSession, UnevenFramesAHeldPressAScreenChangeAPauseAndAStallReplayToTheSameState) {
    app::HeadlessOptions options;
    options.dataDir = TESSARIN_DATA;
    std::unique_ptr<app::SessionRecorder> recorder;
    app::HeadlessGame game(options);
    game.GetPrefs().SetBool("Tutorial", true);
    // Made before Launch, so that the launch itself falls between a BeforeFrame and an AfterFrame
    // like the frames after it.
    recorder = std::make_unique<app::SessionRecorder>(
        app::RecorderOptions{
            std::nullopt,
            {},
            config::Settings::LoadDefaults(std::filesystem::path(TESSARIN_DATA) / "settings.json"),
            1,
            TESSARIN_VERSION,
            1,
            nullptr},
        game.GetSettings(), game.GetServices(), game.GetEngine());
    engine::Engine& engine = game.GetEngine();
    engine::Input& input = engine.GetInput();
    long long frames = 0;
    // One frame in the window's order. A real gap longer than MaxGameDelta moves the game by the
    // cap only, while the engine and the recorder are both told the full gap.
    auto frame = [&](double real) {
        recorder->BeforeFrame();
        game.StepFrame(std::min(real, engine::Time::MaxGameDelta), real);
        recorder->AfterFrame(real);
        ++frames;
    };
    // Neighbouring frames never have the same length: the extra runs through 0 to 4e-5 seconds,
    // and frame number 7 gets 2e-5. The count carries on between calls, so the pattern does not
    // start again with each one.
    auto uneven = [&](int count) {
        for (int i = 0; i < count; ++i)
            frame(1.0 / 60 + 1e-5 * (frames % 5));
    };
    // The launch stands in for the step of the first frame, so it is bracketed by hand and not
    // counted in frames.
    recorder->BeforeFrame();
    game.Launch(1, true);
    recorder->AfterFrame(1.0 / 60);
    uneven(30);
    using Kind = engine::Input::PointerEvent::Kind;
    // Each press lasts three frames, so it has to be written as a pointer going down and later up,
    // not as a tap.
    for (int strike = 0; strike < 3; ++strike) {
        input.QueuePointer(Kind::Down, 0, 270, 960);
        uneven(3);
        input.QueuePointer(Kind::Up, 0, 270, 960);
        uneven(8);
    }
    // The new size and the press reach the same frame. The press is at three quarters of the width
    // and half of the new height, and with a single frame before its release it is written as "tap
    // 810 875".
    input.SetScreenSize(1080, 1750);
    input.QueuePointer(Kind::Down, 0, 810, 875);
    uneven(1);
    input.QueuePointer(Kind::Up, 0, 810, 875);
    uneven(10);
    // The engine and the recorder are told separately, as no window is there to do it. One frame
    // runs while paused, and the 4.25 second frame after the resume is the stall.
    engine.PostPause(true);
    recorder->Pause(true);
    uneven(1);
    engine.PostPause(false);
    recorder->Pause(false);
    frame(4.25);
    input.QueueKey(engine::Key::Right, true);
    uneven(4);
    input.QueueKey(engine::Key::Right, false);
    uneven(20);

    // Taken right after the last frame, and compared below without a tolerance: a delta rounded in
    // the script would show up in the clocks.
    nlohmann::json played = nlohmann::json::object();
    const std::vector<std::string> classes = {"GameGUIController", "InventoryController", "GameProps",
                                              "AdsManager"};
    // Find's result is dereferenced as it is, so each name listed above must be a registered
    // class.
    for (const std::string& name : classes)
        played[name] = app::DumpClass(*game.GetRegistry().Find(name));
    const engine::Time& time = engine.GetTime();
    played["time"] = {{"game", app::DoubleJson(time.game)},
                      {"real", app::DoubleJson(time.real)},
                      {"sinceLevelLoad", app::DoubleJson(time.SinceLevelLoad())}};
    // Without a score, a replay in which no strike landed could still agree with the session.
    ASSERT_GT(played["GameGUIController"]["m_CurrentScore"].get<int>(), 0);

    const std::string script = recorder->Script();
    // With a newline at both ends the whole line has to match, so "stall 4.25" must carry neither
    // more digits nor fewer.
    for (const char* line : {"\nstall 4.25\n", "\nscreen 1080 1750\n", "\npause\n", "\nresume\n",
                             "\npointer down 0 270 960\n", "\nkeyevent down Right\n", "\ntap 810 875\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << " in\n" << script;
    std::ostringstream out, err;
    app::ScenarioRunner runner(app::RunnerOptions{TESSARIN_DATA, false, &out, &err});
    std::istringstream in(script);
    // Fatal, because comparing states says nothing once the replay has stopped early.
    ASSERT_EQ(runner.Run(in), 0) << err.str();
    for (const std::string& name : classes)
        EXPECT_EQ(runner.Member(name), played[name]) << name;
    EXPECT_EQ(runner.Member("time"), played["time"]);
}

class RecordedTournament : public ::testing::Test {
protected:
    fs::path Kept() const { return temp_.Path() / "tournaments"; }
    // Gives the first script the folder yields, in no set order, so it suits a test that keeps a
    // single run. Without a script it gives an empty path, which callers check; a folder that does
    // not exist makes the iterator throw.
    fs::path KeptRun() const {
        for (const auto& entry : fs::directory_iterator(Kept()))
            if (entry.path().extension() == ".scn")
                return entry.path();
        return {};
    }
    // A failed ASSERT leaves only this helper and not the test that called it, so the tests check
    // again for what they go on to read.
    void PlayTournament() { ASSERT_TRUE(run_.Play(1)); }

    // Members are set up in the order they are declared: Kept() reads temp_ to build run_, and
    // game_ refers into run_. Moving one above another would use an object that does not exist
    // yet.
    test_support::TempFolder temp_{"tessarin-kept"};
    test_support::RecordedTournamentRun run_{Kept()};
    app::HeadlessGame& game_ = run_.Game();
};

TEST_F(RecordedTournament, AKeptRunVerifiesAndIsListedWithItsAnswerButNoKeys) {
    PlayTournament();
    // Fatal, as the report is read from index 1 below.
    ASSERT_EQ(game_.GetHttp()->Requests().size(), 2u) << "the version check and the report";
    const fs::path run = KeptRun();
    ASSERT_FALSE(run.empty());
    // replace_extension changes the path it is called on, hence the copy. The report lies beside
    // the script under the same stem.
    const nlohmann::json report = nlohmann::json::parse(ReadFile(fs::path(run).replace_extension(".json")));
    const nlohmann::json sent = nlohmann::json::parse(game_.GetHttp()->Requests()[1].body);
    EXPECT_EQ(report["tournamentId"], "1042");
    EXPECT_EQ(report["participationId"], "p77");
    // Compared with the body that was really sent, so the test needs no fixed score or duration.
    EXPECT_EQ(report["score"], sent["score"]);
    EXPECT_EQ(report["duration"], sent["duration"]);
    EXPECT_EQ(report["answer"],
              (nlohmann::json{{"status", 200}, {"body", test_support::RecordedTournamentRun::Answer}}));

    const app::Verdict verdict = app::VerifyTournamentRun(TESSARIN_DATA, run);
    EXPECT_TRUE(verdict.matches) << verdict.line;

    std::ostringstream out, err;
    EXPECT_EQ(app::ListTournamentRuns(Kept(), out, err), 0);
    const std::string listed = out.str();
    EXPECT_NE(listed.find("tournament 1042  participation p77  score " + sent["score"].dump()),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("answer 200"), std::string::npos) << listed;
    // Neither the listing nor the kept files hold the platform's keys.
    for (const std::string& text :
         {listed, ReadFile(run), ReadFile(fs::path(run).replace_extension(".json"))})
        for (const char* key : {"m_CompanyKey", "m_GameKey", "m_ValidationKey"})
            EXPECT_EQ(text.find(game_.GetSettings().GetString(key)), std::string::npos)
                << key << " in " << text;
}

TEST_F(RecordedTournament, TheSameRunWithTheSubmittingTapOneFrameEarlierDoesNotVerify) {
    PlayTournament();
    const fs::path run = KeptRun();
    ASSERT_FALSE(run.empty());
    std::string script = ReadFile(run);
    // The last tap is the submit: the frames before it lose one, which comes after it instead.
    const size_t tap = script.rfind("\ntap ");
    // Searching backwards from just before the tap finds the nearest frames line above it.
    const size_t framesLine = script.rfind("\nframes ", tap - 1);
    ASSERT_NE(framesLine, std::string::npos);
    // 8 is the length of "\nframes ", newline included: from "\nframes 12\ntap 810 875" this reads
    // 12.
    const long long before = std::stoll(script.substr(framesLine + 8, tap - framesLine - 8));
    // At least 2, so that the shortened line still asks for a frame.
    ASSERT_GE(before, 2);
    const size_t tapEnd = script.find('\n', tap + 1);
    const std::string tapLine = script.substr(tap, tapEnd - tap);
    // "\nframes 12\ntap 810 875" becomes "\nframes 11\ntap 810 875\nframes 1". The total stays 12
    // and only the tap moves.
    script.replace(framesLine, tapEnd - framesLine,
                   "\nframes " + std::to_string(before - 1) + tapLine + "\nframes 1");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // verified.
    std::ofstream(run, std::ios::trunc) << script;

    const app::Verdict verdict = app::VerifyTournamentRun(TESSARIN_DATA, run);
    EXPECT_FALSE(verdict.matches) << verdict.line;
    // The verdict has to name the duration, which shows that the edited script still ran and that
    // its result differed, not its syntax.
    EXPECT_NE(verdict.line.find("duration"), std::string::npos) << verdict.line;
}

} // namespace
