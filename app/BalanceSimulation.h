#pragma once
// Many balance runs over worker processes. The game's class-wide values are process-wide, so a process
// plays one run at a time; each run gets its own seeds from the base seed and its index, so the
// outcomes are the same whatever the number of workers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/BalanceRun.h"

namespace app {

struct SimulationOptions {
    std::filesystem::path dataDir;
    long long runs = 0;
    int workers = 1;
    uint64_t baseSeed = 1;
    BotOptions bot; // its seed is replaced by each run's own
    double timeLimit = 600;
    // Called on the calling process as runs come in, with the runs done so far.
    std::function<void(long long done)> progress;
};

struct RunSeeds {
    int32_t game = 1;
    uint64_t bot = 1;
};

RunSeeds SeedsOfRun(uint64_t baseSeed, long long index);

// The outcomes in the runs' order. Throws std::runtime_error when a worker cannot be started or ends
// before its last run (with what it wrote to standard error said there first).
std::vector<RunOutcome> SimulateRuns(const SimulationOptions& options);

} // namespace app
