#pragma once
// What the balance simulator prints and writes: the summary of many runs, and one CSV line a run.
#include <ostream>
#include <vector>

#include "app/BalanceRun.h"

namespace app {

// The value at rank ceil(fraction x count) of the sorted values (the nearest-rank percentile), so every
// figure is one that a run really had. Zero for no values.
double NearestRank(std::vector<double> values, double fraction);

// Median, 90th percentile and mean of the score, the stages reached, the run length and the coins per
// run, and how the runs ended.
void WriteBalanceSummary(std::ostream& out, const std::vector<RunOutcome>& outcomes);

// A header, then one line a run in the runs' order: run,game_seed,score,stages,seconds,coins,end.
void WriteBalanceCsv(std::ostream& out, const std::vector<RunOutcome>& outcomes, uint64_t baseSeed);

const char* RunEndName(RunEnd end);

} // namespace app
