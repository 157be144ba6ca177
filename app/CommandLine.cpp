#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "app/DataFolder.h"
#include "app/ScenarioRunner.h"
#include "app/ScriptFile.h"
#include "app/WindowApp.h"
#include "config/Settings.h"

namespace app {

namespace {
// --seconds is for measuring and for smoke runs; a day is far beyond either.
constexpr double kLongestRun = 86400;

int RunScript(const std::filesystem::path& dataDir, const std::string& file, bool verbose, bool liveHttp) {
    RunnerOptions options{dataDir, verbose, &std::cout, &std::cerr, liveHttp};
    try {
        ScenarioRunner runner(options);
        if (file == "-")
            return runner.Run(std::cin);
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
} // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Tessarin: strike the lowest plank, break the wood, spare your fists on the metal.\n"
                 "With no options the game opens in a window."};
    cli.set_version_flag("--version", std::string("tessarin ") + TESSARIN_VERSION);
    std::string script, dataDir, screenshot, link, deepLinkValue;
    std::vector<std::string> settings;
    bool verbose = false, timing = false, autoplay = false, liveHttp = false;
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
        "On quitting, print the time to the first presented frame, frames presented and the longest frame");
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
    CLI::Option* linkOption = cli.add_option(
        "link", link, "A tessarin:// link to open the game with (the desktop's URL handler gives it)");
    CLI::Option* valueOption = cli.add_option(
        "--deep-link", deepLinkValue, "Open the game with this deep-link value (TOURNAMENT_PARTICIPATION)");
    valueOption->excludes(linkOption);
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
    if ((linkOption->count() > 0 || valueOption->count() > 0) && !(script.empty() && screenshot.empty())) {
        std::cerr << "tessarin: a link opens the game in its window; a --script gives deep links with its "
                     "deeplink lines\n";
        return 2;
    }

    std::filesystem::path data;
    if (!dataDir.empty()) {
        data = dataDir;
    } else if (auto found = FindDataFolder(argc > 0 ? argv[0] : nullptr)) {
        data = *found;
    } else {
        std::cerr << "tessarin: cannot find the game's data folder; give it with --data DIR\n";
        return 1;
    }
    if (!screenshot.empty()) {
        if (script.empty()) {
            std::cerr << "tessarin: --screenshot draws the state a --script leaves; give one (- for standard "
                         "input)\n";
            return 2;
        }
        return RunScreenshot(data, screenshot, script);
    }
    if (!script.empty())
        return RunScript(data, script, verbose, liveHttp);
    return RunWindow(WindowOptions{data, screen, seconds, timing, settings, autoplay, verbose,
                                   linkOption->count() > 0 ? std::optional(link) : std::nullopt,
                                   valueOption->count() > 0 ? std::optional(deepLinkValue) : std::nullopt});
}

} // namespace app
