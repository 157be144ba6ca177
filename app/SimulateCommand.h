#pragma once
// `tessarin --simulate N`: the balance simulator's run from the command line, its summary on standard
// output, a progress bar on a terminal and, when asked, one CSV line a run.
#include <filesystem>
#include <string>

#include "app/BalanceSimulation.h"

namespace app {

struct SimulateCommandOptions {
    SimulationOptions simulation;
    std::string csvFile; // none when empty
};

// Returns the process's exit code: 0, or 1 when the runs or the CSV file failed.
int RunSimulateCommand(SimulateCommandOptions options);

} // namespace app
