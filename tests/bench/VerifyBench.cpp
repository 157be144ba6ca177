// Verifying a kept tournament run of two minutes: the whole replay headless (reading the recording,
// launching, every frame) and the comparison with its report.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/TournamentRuns.h"
#include "tests/support/RecordedTournamentRun.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The two-minute run is played once, before the timed loop, so only the verification is measured.
void BM_VerifyTwoMinuteRun(benchmark::State& state) {
    test_support::TempFolder temp{"tessarin-verify-bench"};
    fs::path run;
    {
        // The inner scope destroys the recorder before the folder is searched for the recording.
        test_support::RecordedTournamentRun played(temp.Path(), true);
        if (!played.Play(120)) {
            state.SkipWithError("the run could not be played");
            return;
        }
    }
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        if (entry.path().extension() == ".scn")
            run = entry.path();
    for (auto _ : state) {
        const app::Verdict verdict = app::VerifyTournamentRun(TESSARIN_DATA, run);
        // A replay that does not match ends the benchmark with the verdict's own line, so no time
        // is reported for a failed verification.
        if (!verdict.matches) {
            state.SkipWithError(verdict.line.c_str());
            return;
        }
    }
    const nlohmann::json report =
        nlohmann::json::parse(std::ifstream(fs::path(run).replace_extension(".json")), nullptr, false);
    // A report without a duration shows as null, and the size is cut to whole kilobytes: 2,600
    // bytes read as 2 KB.
    state.SetLabel("duration " + report.value("duration", nlohmann::json()).dump() + " s, " +
                   std::to_string(fs::file_size(run) / 1024) + " KB recording");
}
BENCHMARK(BM_VerifyTwoMinuteRun)->Unit(benchmark::kMillisecond);

} // namespace
