// The desktop analytics service: its dependency check answers from a worker thread, which the main
// menu's start-up must take without locks (an atomic flag, and a log line the engine queues), and its
// events land as JSON lines in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/HeadlessGame.h"
#include "backends/desktop/JsonLinesAnalytics.h"
#include "gameplay/GameProps.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after itself, and SetUp only clears it: making it is left to the
// service under test.
class JsonLinesAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessarin-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what a run cut short may have left; events are appended, so old lines would
        // upset the counts.
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A folder that can never be made: its parent is a plain file.
    fs::path Unwritable() {
        // A file in the middle of the path stops the folder being made whatever the user's rights,
        // which read-only permissions would not do for an administrator.
        fs::create_directories(folder_);
        std::ofstream(folder_ / "plain-file") << "x";
        return folder_ / "plain-file" / "data";
    }

    struct Report {
        bool available;
        std::string name;
        std::thread::id thread;
    };
    // Turns the callback into a return value, noting the thread it ran on. The callback holds the
    // promise by reference, and get() does not return before the value is set, even when the
    // ten-second wait has already failed the test. A second answer would make set_value throw.
    static Report Check(desktop::JsonLinesAnalytics& analytics) {
        std::promise<Report> promise;
        analytics.CheckDependencies([&promise](const platform::DependencyStatus& status) {
            promise.set_value({status.AllAvailable(), status.Name(), std::this_thread::get_id()});
        });
        auto future = promise.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }

    fs::path folder_;
};

TEST_F(JsonLinesAnalyticsTest, CheckAnswersFromAWorkerThreadWithTheFolderMadeOrAFailureByName) {
    struct Case {
        const char* what;
        bool unwritable;
        bool available;
        std::string name;
    };
    for (const Case& c :
         {Case{"a missing folder is made", false, true, "Available"},
          Case{"a folder that cannot be made", true, false, desktop::JsonLinesAnalytics::FailureName}}) {
        SCOPED_TRACE(c.what);
        fs::path where = c.unwritable ? Unwritable() : folder_ / "data";
        desktop::JsonLinesAnalytics analytics(where, nullptr);
        Report report = Check(analytics);
        EXPECT_EQ(report.available, c.available);
        EXPECT_EQ(report.name, c.name);
        EXPECT_NE(report.thread, std::this_thread::get_id());
        // A good check leaves the event file itself in place, not just its folder, though no event
        // has been logged.
        EXPECT_EQ(fs::exists(analytics.File()), c.available);
    }
}

TEST_F(JsonLinesAnalyticsTest, EventsAreAppendedOneJsonLineEach) {
    {
        // Ends before the second service opens the same folder, so the two lines found later show
        // that an existing file is added to, not replaced.
        desktop::JsonLinesAnalytics first(folder_, nullptr);
        first.LogEvent("Random Reward", {{"Coins", "7"}});
    }
    desktop::JsonLinesAnalytics again(folder_, nullptr);
    // The quote and the line break must be escaped: a raw break would split the event over two
    // lines, and parsing them would throw.
    again.LogEvent("Random \"Reward\"\n", {{"Coins", "12"}, {"Zone", "menu"}});

    // The service is still alive here, so its event must have reached the file without waiting for
    // the destructor.
    std::ifstream in(again.File());
    std::vector<nlohmann::json> lines;
    for (std::string text; std::getline(in, text);)
        lines.push_back(nlohmann::json::parse(text));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Random Reward");
    EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"Coins", "7"}}));
    EXPECT_EQ(lines[1]["event"], "Random \"Reward\"\n");
    EXPECT_EQ(lines[1]["params"], (nlohmann::json{{"Coins", "12"}, {"Zone", "menu"}}));
    // The time is checked by shape only: YYYY-MM-DDTHH:MM:SSZ is 10 + 1 + 8 + 1 = 20 characters,
    // with the T at index 10.
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const nlohmann::json& line) {
        const std::string time = line["time"];
        return time.size() == 20 && time[10] == 'T' && time.back() == 'Z';
    }));
}

TEST_F(JsonLinesAnalyticsTest, AnEventThatCannotBeWrittenIsReportedWithoutItsParameters) {
    std::vector<std::string> problems;
    desktop::JsonLinesAnalytics analytics(Unwritable(),
                                          [&](const std::string& line) { problems.push_back(line); });
    analytics.LogEvent("Random Reward", {{"Coins", "secret-7"}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Random Reward"), std::string::npos);
    EXPECT_EQ(problems[0].find("secret-7"), std::string::npos);
}

// The whole road: the main menu starts the check, the worker's answer raises the flag or writes the
// warning, which the engine takes into its log at a later frame.
TEST_F(JsonLinesAnalyticsTest, TheMenuTakesTheWorkersAnswer) {
    // The flag is static and the writable round leaves it true, so the second round passes only if
    // the new game clears it.
    for (bool unwritable : {false, true}) {
        SCOPED_TRACE(unwritable ? "unwritable" : "writable");
        app::HeadlessOptions options;
        options.dataDir = TESSARIN_DATA;
        options.version = "1.0";
        app::HeadlessGame game(options);
        // Destroyed first, so a check still running ends before the engine it reports to.
        auto analytics = std::make_unique<desktop::JsonLinesAnalytics>(
            unwritable ? Unwritable() : folder_ / "data", nullptr);
        // Set before Launch, because the menu starts the check. The services get a bare pointer;
        // the unique_ptr keeps ownership.
        game.GetServices().analytics = analytics.get();

        engine::Engine& engine = game.GetEngine();
        game.Launch(0, false);
        const std::string warning = std::string("Could not resolve all analytics dependencies: ") +
                                    desktop::JsonLinesAnalytics::FailureName;
        auto answered = [&] {
            const auto& lines = engine.GetLog().Lines();
            return Tessarin::GameProps::m_AnalyticsAvailable ||
                   std::find(lines.begin(), lines.end(), warning) != lines.end();
        };
        // Frames must run for a queued warning to enter the log, and the sleep gives the worker
        // time: 1000 rounds of 2 ms allow at least two seconds.
        for (int frame = 0; frame < 1000 && !answered(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answered());
        EXPECT_EQ(Tessarin::GameProps::m_AnalyticsAvailable.load(), !unwritable);
    }
}

} // namespace
