/*
 * Plays a batch of simulated runs for the command line and reports on them. The CSV file is opened
 * before the runs start, so a bad path fails at once and not after a long simulation. SimulateRuns
 * then does the work, and the summary, the timing and the CSV rows come from its outcomes.
 * Progress and errors go to standard error, so standard output holds just the report.
 */
#include "app/SimulateCommand.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/BalanceSummary.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;

class ProgressBar {
public:
    explicit ProgressBar(long long total) : total_(total), start_(Clock::now()) {}

    void Show(long long done) {
        const auto now = Clock::now();
        // Redraws at most every 100 ms, however often it is called. The final call gets through
        // regardless, so the bar ends full.
        if (done < total_ && now - shown_ < std::chrono::milliseconds(100))
            return;
        shown_ = now;
        constexpr int kWidth = 30;
        const double part = static_cast<double>(done) / static_cast<double>(total_);
        const int filled = static_cast<int>(part * kWidth);
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        char left[32] = "--:--";
        if (done > 0) {
            // Estimates from the mean time so far: 20 of 100 runs in 10 s is 0.5 s a run, so 80
            // more give "0:40". With none done there is no mean, and the text stays --:--.
            const auto seconds = static_cast<long long>(elapsed / static_cast<double>(done) *
                                                        static_cast<double>(total_ - done));
            std::snprintf(left, sizeof left, "%lld:%02lld", seconds / 60, seconds % 60);
        }
        // The carriage return redraws the same line. Each literal is cut to the width wanted, 15
        // of each at the halfway point, so both must be at least kWidth long.
        std::fprintf(stderr, "\r[%.*s%.*s] %lld/%lld runs, %s left ", filled,
                     "##############################", kWidth - filled, "..............................",
                     done, total_, left);
        if (done == total_)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    long long total_;
    Clock::time_point start_;
    Clock::time_point shown_{};
};

const char* PolicyText(const BotOptions& bot) {
    return bot.policy == BotPolicy::Perfect ? "perfect" : "human";
}
} // namespace

int RunSimulateCommand(SimulateCommandOptions options) {
    SimulationOptions& simulation = options.simulation;
    std::ofstream csv;
    if (!options.csvFile.empty()) {
        csv.open(options.csvFile, std::ios::trunc);
        if (!csv) {
            std::cerr << "tessarin: cannot write the CSV file " << options.csvFile << '\n';
            return 1;
        }
    }
    ProgressBar bar(simulation.runs);
    // The callback holds bar by reference, so bar must outlive SimulateRuns. When standard error
    // is not a terminal, this sets no callback.
    if (isatty(STDERR_FILENO))
        simulation.progress = [&bar](long long done) { bar.Show(done); };

    const auto start = Clock::now();
    std::vector<RunOutcome> outcomes;
    try {
        outcomes = SimulateRuns(simulation);
    } catch (const std::exception& e) {
        std::cerr << "tessarin: " << e.what() << '\n';
        return 1;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    const BotOptions& bot = simulation.bot;
    std::cout << simulation.runs << " runs, policy " << PolicyText(bot);
    if (bot.policy == BotPolicy::Human)
        std::cout << " (reaction median " << bot.reactionMedianSeconds * 1000 << " ms, spread "
                  << bot.reactionSpread << ", wrong half " << bot.wrongHalfChance << ")";
    std::cout << ", base seed " << simulation.baseSeed << ", time limit " << simulation.timeLimit << " s\n";
    WriteBalanceSummary(std::cout, outcomes);
    char timing[160];
    // For example, 1000 runs in 20 s on 4 workers print 50.0 runs a second and 12.5 a worker.
    std::snprintf(timing, sizeof timing, "%.1f s on %d worker%s: %.1f runs a second, %.1f a worker\n",
                  elapsed, simulation.workers, simulation.workers == 1 ? "" : "s",
                  static_cast<double>(simulation.runs) / elapsed,
                  static_cast<double>(simulation.runs) / elapsed / simulation.workers);
    std::cout << timing;

    if (csv.is_open()) {
        WriteBalanceCsv(csv, outcomes, simulation.baseSeed);
        // Closing flushes what is still buffered, so a write error such as a full disk may show
        // only now. That is why the stream is tested after the close.
        csv.close();
        if (!csv) {
            std::cerr << "tessarin: cannot write the CSV file " << options.csvFile << '\n';
            return 1;
        }
    }
    return 0;
}

} // namespace app
