// The runner's `http` command and its record `services.http`.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScenarioRunner.h"
#include "platform/Http.h"

namespace {

// The streams are declared before the runner because it is given their addresses. The runner lives
// on after the script, so a test can go on using the game the script left behind.
struct ScriptRun {
    std::ostringstream out, err;
    app::ScenarioRunner runner{
        app::RunnerOptions{std::filesystem::path(TESSARIN_FIXTURES) / "runner", false, &out, &err}};
    int Script(const std::string& text) {
        std::istringstream in(text);
        return runner.Run(in);
    }
};

TEST(HttpScenarioCommands, MalformedLinesAreScriptErrors) {
    struct Row {
        const char* line;
        const char* reason;
    };
    // Each row breaks one part of the command: the method, a missing body, an unquoted body, a
    // status below 100, a status that is no number, and a word too many.
    const Row rows[] = {
        {"http PUT https://v.test/ 200 \"\"", "method GET or POST"},
        {"http GET https://v.test/ 200", "body"},
        {"http GET https://v.test/ 200 1.9", "quoted string"},
        {"http GET https://v.test/ 99 \"\"", "from 100 to 599"},
        {"http GET https://v.test/ ok \"\"", "status"},
        {"http GET https://v.test/ 200 \"a\" extra", "unexpected"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        ScriptRun run;
        EXPECT_EQ(run.Script(std::string("start\n") + row.line + "\n"), 2);
        EXPECT_NE(run.err.str().find("script error at line 2"), std::string::npos) << run.err.str();
        EXPECT_NE(run.err.str().find(row.reason), std::string::npos) << run.err.str();
    }
}

// Rules given before and after the launch both answer, and carry over a relaunch; the record is the
// requests of the current launch, as the game made them.
TEST(HttpScenarioCommands, RulesAnswerAndTheRecordShowsEachRequest) {
    ScriptRun run;
    // The GET rule is given before the start and must survive the relaunch, while the POST rule
    // comes after both. Nothing has been requested by then, so the record is still empty.
    ASSERT_EQ(run.Script("http GET \"https://v.test/\" 200 \"1.9\"\nstart\nrelaunch\n"
                         "http POST https://mes.test/ 500 \"{\\\"e\\\":1}\"\nexpect services.http == []\n"),
              0)
        << run.err.str();
    platform::Http& http = *run.runner.Game().GetServices().http;
    auto version = http.Send({"GET", "https://v.test/version.txt", {}, ""});
    auto report =
        http.Send({"POST",
                   "https://mes.test/p77/Validations",
                   {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}},
                   "{\"score\":57}"});
    // Answers come with a frame, so both requests need one before they are done.
    run.runner.Frames(1);
    ASSERT_TRUE(version->IsDone() && report->IsDone());
    EXPECT_EQ(version->Answer().body, "1.9");
    EXPECT_EQ(report->Answer().status, 500);
    EXPECT_EQ(report->Answer().body, "{\"e\":1}");
    // Comparing parsed JSON ignores spacing and the order of keys, but the two requests must stand
    // in the order they were sent.
    EXPECT_EQ(run.runner.ValueAt("services.http"), nlohmann::json::parse(R"([
        {"method": "GET", "url": "https://v.test/version.txt", "headers": {}, "body": ""},
        {"method": "POST", "url": "https://mes.test/p77/Validations",
         "headers": {"Accept": "application/json", "Content-Type": "application/json; charset=UTF-8"},
         "body": "{\"score\":57}"}])"));
}

} // namespace
