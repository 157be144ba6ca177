#pragma once
// One run of the balance simulator: a fresh game on the play screen, a fresh profile, the bot until the
// run is over (revives declined) or reaches the time limit.
#include <cstdint>
#include <filesystem>

#include "app/DealReadingBot.h"

namespace app {

enum class RunEnd : int32_t { Metal, EmptyMeter, TimeLimit };

struct BalanceRunSetup {
    std::filesystem::path dataDir;
    int32_t gameSeed = 1;
    BotOptions bot;
    // Game seconds; a player who never misses would otherwise play for ever.
    double timeLimit = 600;
};

struct RunOutcome {
    int32_t score = 0;
    // Bonus stages whose bonus began: 0 for none, the number of stages for all.
    int32_t stages = 0;
    // Game time from the launch to the end of the run.
    double seconds = 0;
    // What the run pays into the balance (no doubling video).
    int32_t coins = 0;
    RunEnd end = RunEnd::Metal;

    bool operator==(const RunOutcome&) const = default;
};

// Throws what the game throws at launch (a settings or layout error of the data folder).
RunOutcome PlayBalanceRun(const BalanceRunSetup& setup);

} // namespace app
