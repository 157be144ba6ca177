/*
 * Reduces a list of run outcomes to a text table and a CSV file. The table takes one number per
 * run through a small accessor, then passes those numbers to NearestRank for the median and the
 * 90th percentile and averages them for the mean. The CSV recomputes each game seed from the base
 * seed and the row number, so it needs the base seed and the order the runs were made with.
 */
#include "app/BalanceSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>

#include "app/BalanceSimulation.h"

namespace app {

// Takes its own copy because it sorts. For 5 values and 0.5 the rank is ceil(2.5) = 3, the third
// smallest; for 4 values it is 2, so no average of the middle pair is made. The clamp turns rank
// 0, from a fraction of 0, into the first value.
double NearestRank(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

const char* RunEndName(RunEnd end) {
    switch (end) {
    case RunEnd::Metal:
        return "metal";
    case RunEnd::EmptyMeter:
        return "empty-meter";
    case RunEnd::TimeLimit:
        return "time-limit";
    }
    return "?";
}

void WriteBalanceSummary(std::ostream& out, const std::vector<RunOutcome>& outcomes) {
    struct Figure {
        const char* name;
        // Used for both median and percentile; it must be a format for a double, which is what the
        // accessor returns.
        const char* format;
        std::function<double(const RunOutcome&)> of;
    };
    const Figure figures[] = {
        {"score", "%10.0f", [](const RunOutcome& o) { return o.score; }},
        {"stages reached", "%10.0f", [](const RunOutcome& o) { return o.stages; }},
        {"run length (s)", "%10.1f", [](const RunOutcome& o) { return o.seconds; }},
        {"coins per run", "%10.0f", [](const RunOutcome& o) { return o.coins; }},
    };
    char line[160];
    std::snprintf(line, sizeof line, "%-16s%10s%10s%10s\n", "", "median", "90th pct", "mean");
    out << line;
    for (const Figure& figure : figures) {
        std::vector<double> values;
        values.reserve(outcomes.size());
        for (const RunOutcome& outcome : outcomes)
            values.push_back(figure.of(outcome));
        const double mean = values.empty() ? 0
                                           : std::accumulate(values.begin(), values.end(), 0.0) /
                                                 static_cast<double>(values.size());
        char median[32], high[32];
        std::snprintf(median, sizeof median, figure.format, NearestRank(values, 0.5));
        std::snprintf(high, sizeof high, figure.format, NearestRank(values, 0.9));
        std::snprintf(line, sizeof line, "%-16s%s%s%10.2f\n", figure.name, median, high, mean);
        out << line;
    }
    // Indexed by the numeric value of RunEnd, so the array's size and the labels printed below
    // must follow the order of that enum.
    long long ends[3] = {0, 0, 0};
    for (const RunOutcome& outcome : outcomes)
        ++ends[static_cast<int>(outcome.end)];
    out << "ended by: metal " << ends[0] << ", empty meter " << ends[1] << ", time limit " << ends[2] << '\n';
}

void WriteBalanceCsv(std::ostream& out, const std::vector<RunOutcome>& outcomes, uint64_t baseSeed) {
    out << "run,game_seed,score,stages,seconds,coins,end\n";
    char seconds[32];
    for (size_t index = 0; index < outcomes.size(); ++index) {
        const RunOutcome& o = outcomes[index];
        // The fixed four decimals keep the stream's own number formatting out of the file.
        std::snprintf(seconds, sizeof seconds, "%.4f", o.seconds);
        out << index << ',' << SeedsOfRun(baseSeed, static_cast<long long>(index)).game << ',' << o.score
            << ',' << o.stages << ',' << seconds << ',' << o.coins << ',' << RunEndName(o.end) << '\n';
    }
}

} // namespace app
