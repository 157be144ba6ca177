/*
 * Turns the arguments into one way of running the game and returns its exit code. RunCommandLine
 * declares the options, parses them, refuses bad ranges and combinations, and only then looks for
 * the data folder and hands over to one mode. The modes are tried in a fixed order: the list of
 * tournament runs, simulation, screenshot, script, verification, and last the window. A command
 * line that is refused gives 2.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "app/DataFolder.h"
#include "app/ScenarioRunner.h"
#include "app/ScriptFile.h"
#include "app/SimulateCommand.h"
#include "app/TournamentRuns.h"
#include "app/WindowApp.h"
#include "config/Settings.h"

namespace app {

namespace {
// --seconds is for measuring and for smoke runs; a day is far beyond either.
constexpr double kLongestRun = 86400;

// The runner is built inside the try, so a settings error while it is being made ends in a message
// and exit code 1, like one during the run. A script file that cannot be read gives 2; otherwise
// the runner's own result is the exit code.
int RunScript(const std::filesystem::path& dataDir, const std::string& file, bool verbose, bool liveHttp) {
    RunnerOptions options{dataDir, verbose, &std::cout, &std::cerr, liveHttp};
    try {
        ScenarioRunner runner(options);
        if (file == "-")
            return runner.Run(std::cin);
        // The file is read in full before the runner sees a line; with no text, problem holds the
        // message to print.
        ScriptText script = ReadScriptFile(file);
        if (!script.text) {
            std::cerr << script.problem << '\n';
            return 2;
        }
        std::istringstream in(*script.text);
        return runner.Run(in);
    } catch (const config::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
// Exit code 0 means the replay matches its report and 1 that it does not. A settings error
// therefore gives 2 here, not the 1 of RunScript, so that a caller never takes it for a mismatch.
int VerifyRun(const std::filesystem::path& dataDir, const std::string& file) {
    try {
        const Verdict verdict = VerifyTournamentRun(dataDir, file);
        if (!verdict.readable) {
            std::cerr << "tessarin: cannot verify " << file << ": " << verdict.line << '\n';
            return 2;
        }
        std::cout << file << ": "
                  << (verdict.matches ? "matches its report: " : "does not match its report: ")
                  << verdict.line << '\n';
        return verdict.matches ? 0 : 1;
    } catch (const config::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
}
} // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Tessarin: strike the lowest plank, break the wood, spare your fists on the metal.\n"
                 "With no options the game opens in a window."};
    // Version and help leave the parser as a ParseError with the success code, which the catch
    // below tells apart from real mistakes.
    cli.set_version_flag("--version", std::string("tessarin ") + TESSARIN_VERSION);
    std::string script, dataDir, screenshot, link, deepLinkValue, record, verify;
    std::vector<std::string> settings;
    bool verbose = false, timing = false, autoplay = false, liveHttp = false, reports = false;
    double seconds = 0;
    int screen = 0;
    cli.add_option("--script", script,
                   "Run the game headless under a scenario script (- reads standard input)");
    cli.add_option("--screenshot", screenshot,
                   "Draw the state the --script leaves into this PNG, with no window or display");
    cli.add_option("--data", dataDir, "Run on another data folder (screens, art, sounds, settings)");
    cli.add_option("--setting", settings, "KEY=VALUE over the deployment settings (window only; repeatable)");
    cli.add_option("--seconds", seconds, "Quit by itself after this many seconds (0 to 86400; 0: never)");
    cli.add_flag(
        "--timing", timing,
        "On quitting, print the time to the first presented frame, frames stepped and presented, and the "
        "longest frame");
    cli.add_flag("--autoplay", autoplay,
                 "In the window: strike the wood halves by itself, ten times a second (for measuring)");
    cli.add_option("--screen", screen, "The screen to open on: 0 the main menu, 1 the play screen")
        ->check(CLI::Range(0, 1));
    cli.add_flag("--verbose", verbose,
                 "Write the game's log lines to standard error (a window keeps them in "
                 "$XDG_STATE_HOME/tessarin/tessarin.log either way)");
    cli.add_flag("--live-http", liveHttp,
                 "With --script: send HTTP requests over the network (https only, the http.caFile setting) "
                 "instead of answering them from the script's http lines");
    // The pointer is kept because count() later tells whether the option was given, also when its
    // value is empty.
    CLI::Option* recordOption =
        cli.add_option("--record", record,
                       "In the window: write the session as a scenario that --script plays back (FILE.scn)");
    cli.add_flag("--reports", reports,
                 "List the tournament runs kept in $XDG_STATE_HOME/tessarin/tournaments/ and their answers");
    cli.add_option("--verify", verify,
                   "Replay a kept tournament run (its .scn) headless and say whether its score and duration "
                   "match its report");
    CLI::Option* linkOption = cli.add_option(
        "link", link, "A tessarin:// link to open the game with (the desktop's URL handler gives it)");
    CLI::Option* valueOption = cli.add_option(
        "--deep-link", deepLinkValue, "Open the game with this deep-link value (TOURNAMENT_PARTICIPATION)");
    // A link and a deep-link value are two ways to open the same window, so giving both is a parse
    // error.
    valueOption->excludes(linkOption);

    // The values set here are the defaults when an option is absent; bot brings its own from
    // BotOptions.
    long long simulateRuns = 0;
    std::string policy = "human", csvFile;
    int threads = 1;
    uint32_t baseSeed = 1;
    BotOptions bot;
    // The option is in milliseconds and the bot counts in seconds, so the default is multiplied by
    // 1000 here and the result divided again before the run: 250 becomes 0.25.
    double reactionMedianMs = bot.reactionMedianSeconds * 1000, runLimit = 600;
    CLI::Option* simulate =
        cli.add_option("--simulate", simulateRuns,
                       "Play N headless runs with a bot and print the score, stage, length and coin figures")
            ->check(CLI::Range(1LL, 10'000'000LL));
    // These three belong to a window session, which a simulation does not open.
    simulate->excludes(linkOption)->excludes(valueOption)->excludes(recordOption);
    // Ties an option to --simulate, so that giving it alone is a parse error instead of being
    // ignored, and puts it under its own help heading. It returns the option so that a check can
    // be chained on.
    const auto simulation = [&](CLI::Option* option) { return option->needs(simulate)->group("Simulation"); };
    simulation(cli.add_option("--policy", policy,
                              "perfect: reads the deal and strikes at once; human: a reaction time and "
                              "sometimes the wrong half (the default)")
                   ->check(CLI::IsMember({"perfect", "human"})));
    simulation(
        cli.add_option("--threads", threads, "Worker processes (1 to 256)")->check(CLI::Range(1, 256)));
    simulation(cli.add_option("--csv", csvFile, "Write one line a run to this file"));
    simulation(cli.add_option("--seed", baseSeed, "Base seed; each run's seeds come from it and its number"));
    simulation(cli.add_option("--reaction-median", reactionMedianMs,
                              "human: the median reaction time in milliseconds (1 to 10000; 300)"));
    simulation(
        cli.add_option("--reaction-spread", bot.reactionSpread,
                       "human: the standard deviation of the reaction time's logarithm (0 to 3; 0.35)"));
    simulation(cli.add_option("--wrong-half", bot.wrongHalfChance,
                              "human: the chance of striking the other half (0 to 1; 0.02)"));
    simulation(cli.add_option("--run-limit", runLimit,
                              "Game seconds after which a run is cut (1 to 86400; 600): a perfect player "
                              "never loses"));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return cli.exit(e); // --help, --version
        // One line, and the usual exit code of a command line that was not understood.
        std::cerr << "tessarin: " << e.what() << '\n';
        return 2;
    }
    // nan passes every comparison-based check, so the range is tested the way round that refuses it.
    if (!(seconds >= 0 && seconds <= kLongestRun)) {
        std::cerr
            << "tessarin: --seconds takes a number of seconds from 0 to 86400 (a day); 0 runs until the "
               "window is closed\n";
        return 2;
    }
    // As for --seconds: written so that nan is refused too.
    if (!(reactionMedianMs >= 1 && reactionMedianMs <= 10000) ||
        !(bot.reactionSpread >= 0 && bot.reactionSpread <= 3) ||
        !(bot.wrongHalfChance >= 0 && bot.wrongHalfChance <= 1) ||
        !(runLimit >= 1 && runLimit <= kLongestRun)) {
        std::cerr
            << "tessarin: --reaction-median takes 1 to 10000 ms, --reaction-spread 0 to 3, --wrong-half 0 "
               "to 1 and --run-limit 1 to 86400 seconds\n";
        return 2;
    }
    // Refused here rather than left to the order of modes below, where the simulation would win
    // and the script would be dropped without a word.
    if (simulate->count() > 0 && !(script.empty() && screenshot.empty())) {
        std::cerr << "tessarin: --simulate plays its own runs; it takes no --script or --screenshot\n";
        return 2;
    }
    if ((linkOption->count() > 0 || valueOption->count() > 0) && !(script.empty() && screenshot.empty())) {
        std::cerr << "tessarin: a link opens the game in its window; a --script gives deep links with its "
                     "deeplink lines\n";
        return 2;
    }
    // Recording needs a live session, so it cannot be joined with the modes that run without a
    // window.
    if (recordOption->count() > 0 && !(script.empty() && screenshot.empty())) {
        std::cerr << "tessarin: --record writes a window session; a --script is already a recording\n";
        return 2;
    }
    // Comes before the search for the data folder because the list is made from the kept runs
    // alone; it works where no game data can be found.
    if (reports)
        return ListTournamentRuns(TournamentRunsFolder(), std::cout, std::cerr);

    std::filesystem::path data;
    if (!dataDir.empty()) {
        // An explicit --data is taken as given and stops the search. The program's own path is
        // handed to the search, or null when the argument list is empty.
        data = dataDir;
    } else if (auto found = FindDataFolder(argc > 0 ? argv[0] : nullptr)) {
        data = *found;
    } else {
        std::cerr << "tessarin: cannot find the game's data folder; give it with --data DIR\n";
        return 1;
    }
    if (simulate->count() > 0) {
        // The parser let only "perfect" and "human" through, so whatever is not the first is the
        // second.
        bot.policy = policy == "perfect" ? BotPolicy::Perfect : BotPolicy::Human;
        bot.reactionMedianSeconds = reactionMedianMs / 1000;
        // Filled by position, so the order must stay that of the fields of SimulationOptions. The
        // empty last value leaves progress unset at this point.
        SimulationOptions options{data, simulateRuns, threads, baseSeed, bot, runLimit, {}};
        return RunSimulateCommand(SimulateCommandOptions{options, csvFile});
    }
    if (!screenshot.empty()) {
        // The picture shows what a script leaves behind, so without one there is nothing to draw.
        // This is tested before the plain script mode, as both have a script.
        if (script.empty()) {
            std::cerr << "tessarin: --screenshot draws the state a --script leaves; give one (- for standard "
                         "input)\n";
            return 2;
        }
        return RunScreenshot(data, screenshot, script);
    }
    if (!script.empty())
        return RunScript(data, script, verbose, liveHttp);
    if (!verify.empty())
        return VerifyRun(data, verify);
    // Also filled by position. The link, the deep-link value and the record path become optionals
    // by count(), so the window can tell an option left out from one given with an empty value.
    return RunWindow(WindowOptions{data, screen, seconds, timing, settings, autoplay, verbose,
                                   linkOption->count() > 0 ? std::optional(link) : std::nullopt,
                                   valueOption->count() > 0 ? std::optional(deepLinkValue) : std::nullopt,
                                   recordOption->count() > 0 ? std::optional<std::filesystem::path>(record)
                                                             : std::nullopt});
}

} // namespace app
