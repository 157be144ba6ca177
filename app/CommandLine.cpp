#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace app {

int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Tessarin: strike the planks, break the wood, spare your fists on the metal."};
    cli.set_version_flag("--version", std::string("tessarin ") + TESSARIN_VERSION);
    CLI11_PARSE(cli, argc, argv);
    return 0;
}

} // namespace app
