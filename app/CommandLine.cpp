#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "app/DataFolder.h"
#include "app/ScenarioRunner.h"
#include "config/Settings.h"

namespace app {

namespace {
int RunScript(const std::filesystem::path& dataDir, const std::string& file, bool verbose) {
    RunnerOptions options{dataDir, verbose, &std::cout, &std::cerr};
    try {
        ScenarioRunner runner(options);
        if (file == "-")
            return runner.Run(std::cin);
        std::ifstream in(file);
        if (!in) {
            std::cerr << "script error: cannot read " << file << '\n';
            return 2;
        }
        return runner.Run(in);
    } catch (const config::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
} // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Tessarin: strike the lowest plank, break the wood, spare your fists on the metal."};
    cli.set_version_flag("--version", std::string("tessarin ") + TESSARIN_VERSION);
    std::string script, dataDir;
    bool verbose = false;
    cli.add_option("--script", script,
                   "Run the game headless under a scenario script (- reads standard input)");
    cli.add_option("--data", dataDir, "Run on another data folder (screens, art, sounds, settings)");
    cli.add_flag("--verbose", verbose, "With --script: write the game's log lines to standard error");
    CLI11_PARSE(cli, argc, argv);

    std::filesystem::path data;
    if (!dataDir.empty()) {
        data = dataDir;
    } else if (auto found = FindDataFolder(argc > 0 ? argv[0] : nullptr)) {
        data = *found;
    } else {
        std::cerr << "tessarin: cannot find the game's data folder; give it with --data DIR\n";
        return 1;
    }
    if (!script.empty())
        return RunScript(data, script, verbose);
    std::cerr << "tessarin: the window is not available in this build; run a scenario with --script FILE\n";
    return 1;
}

} // namespace app
