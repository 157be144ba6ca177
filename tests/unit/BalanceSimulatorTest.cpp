// The balance simulator: the bot's two policies end their runs as they should, and the figures are the
// same whatever the number of worker processes, in the library and from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/BalanceRun.h"
#include "app/BalanceSimulation.h"
#include "app/BalanceSummary.h"
#include "tests/support/TempFolder.h"

namespace {

app::BotOptions Human(double reactionSeconds, double spread, double wrongHalf) {
    app::BotOptions bot;
    bot.policy = app::BotPolicy::Human;
    bot.reactionMedianSeconds = reactionSeconds;
    bot.reactionSpread = spread;
    bot.wrongHalfChance = wrongHalf;
    return bot;
}

TEST(BalanceRun, EachPolicyEndsItsRunAsItsPlayerWould) {
    struct Case {
        const char* what;
        app::BotOptions bot;
        double limit;
        app::RunEnd end;
        int32_t minScore, maxScore, minStages;
    };
    const Case cases[] = {
        // Never misses and strikes every slide: every threshold is met exactly, none jumped, and only the
        // limit ends the run.
        {"perfect", app::BotOptions{}, 180, app::RunEnd::TimeLimit, 2500, 2700, 12},
        // A strike 0.3 s (18 frames) after each slide's 4th frame: one every 21 frames, 171 in a minute;
        // fast enough for the meter, and never the wrong half.
        {"steady 300 ms", Human(0.3, 0, 0), 60, app::RunEnd::TimeLimit, 170, 172, 1},
        // Slower than the meter at stage 0 (2.5 s): the first strike (the meter waits for it), then the
        // meter runs out.
        {"5 s to react", Human(5, 0, 0), 60, app::RunEnd::EmptyMeter, 1, 1, 0},
        // Always the other half: the first plank with a metal half ends it.
        {"always wrong", Human(0.3, 0.35, 1), 60, app::RunEnd::Metal, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::RunOutcome outcome = app::PlayBalanceRun({TESSARIN_DATA, 7, c.bot, c.limit});
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_GE(outcome.score, c.minScore);
        EXPECT_LE(outcome.score, c.maxScore);
        EXPECT_GE(outcome.stages, c.minStages);
        EXPECT_LE(outcome.seconds, c.limit + 1e-9);
        // 0.03 to 0.1 coins a scored strike.
        EXPECT_GE(outcome.coins, static_cast<int32_t>(outcome.score * 0.03) - 1);
        EXPECT_LE(outcome.coins, static_cast<int32_t>(outcome.score * 0.1));
    }
}

TEST(BalanceSimulation, OutcomesAreTheSameWhateverTheNumberOfWorkers) {
    app::SimulationOptions options;
    options.dataDir = TESSARIN_DATA;
    options.runs = 10;
    options.baseSeed = 42;
    options.bot = Human(0.3, 0.35, 0.1);
    std::vector<std::vector<app::RunOutcome>> byWorkers;
    for (int workers : {1, 3, 4}) {
        options.workers = workers;
        long long lastDone = 0;
        options.progress = [&lastDone](long long done) { lastDone = done; };
        byWorkers.push_back(app::SimulateRuns(options));
        EXPECT_EQ(lastDone, 10) << workers << " workers";
    }
    EXPECT_EQ(byWorkers[1], byWorkers[0]);
    EXPECT_EQ(byWorkers[2], byWorkers[0]);
    // Each run its own seeds: the runs differ, and a run played alone is the same run.
    int differing = 0;
    for (const app::RunOutcome& outcome : byWorkers[0])
        differing += outcome.score != byWorkers[0][0].score;
    EXPECT_GT(differing, 0);
    const app::RunSeeds seeds = app::SeedsOfRun(42, 6);
    app::BotOptions bot = options.bot;
    bot.seed = seeds.bot;
    EXPECT_EQ(app::PlayBalanceRun({TESSARIN_DATA, seeds.game, bot, options.timeLimit}), byWorkers[0][6]);
}

TEST(BalanceSummary, PercentilesAreNearestRank) {
    EXPECT_EQ(app::NearestRank({4, 1, 3, 2}, 0.5), 2);
    EXPECT_EQ(app::NearestRank({4, 1, 3, 2}, 0.9), 4);
    EXPECT_EQ(app::NearestRank({7}, 0.5), 7);
    EXPECT_EQ(app::NearestRank({}, 0.9), 0);
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.push_back(i);
    EXPECT_EQ(app::NearestRank(hundred, 0.9), 90);
}

struct Launch {
    int code;
    std::string out;
};

Launch Simulate(const std::string& arguments) {
    const std::string command =
        std::string(TESSARIN_BINARY) + " --data " + TESSARIN_DATA + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimulateCommand, PrintsTheSummaryAndWritesTheSameCsvOnAnyNumberOfWorkers) {
    test_support::TempFolder temp("tessarin-simulate");
    const Launch two =
        Simulate("--simulate 6 --threads 2 --wrong-half 0.2 --csv " + (temp.Path() / "two.csv").string());
    ASSERT_EQ(two.code, 0) << two.out;
    EXPECT_NE(two.out.find("6 runs, policy human (reaction median 300 ms, spread 0.35, wrong half 0.2)"),
              std::string::npos)
        << two.out;
    for (const char* row : {"score", "stages reached", "run length (s)", "coins per run", "ended by: metal"})
        EXPECT_NE(two.out.find(row), std::string::npos) << row;
    // Standard error is no terminal here: no progress bar.
    EXPECT_EQ(two.out.find(" left"), std::string::npos);

    const Launch one = Simulate("--simulate 6 --wrong-half 0.2 --csv " + (temp.Path() / "one.csv").string());
    ASSERT_EQ(one.code, 0) << one.out;
    const std::string csv = Slurp(temp.Path() / "two.csv");
    EXPECT_EQ(csv, Slurp(temp.Path() / "one.csv"));
    EXPECT_EQ(csv.rfind("run,game_seed,score,stages,seconds,coins,end\n0,", 0), 0u) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
}

TEST(SimulateCommand, RefusesOptionsOutOfRangeOrWithoutSimulate) {
    for (const char* arguments :
         {"--simulate 0", "--simulate 5 --threads 0", "--simulate 5 --policy lazy",
          "--simulate 5 --wrong-half nan", "--simulate 5 --reaction-median 0", "--simulate 5 --run-limit 1e9",
          "--policy perfect", "--threads 2", "--simulate 5 --script -"}) {
        const Launch launch = Simulate(arguments);
        EXPECT_EQ(launch.code, 2) << arguments << ": " << launch.out;
    }
}

} // namespace
