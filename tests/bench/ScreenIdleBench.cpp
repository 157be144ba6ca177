// One headless frame of each screen left alone after it has opened (the menu waiting for a press, the
// play screen waiting for the first strike), through the scenario runner, which gives the game every
// scripted service as `tessarin --script` does.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/ScenarioRunner.h"

namespace {

void IdleFrames(benchmark::State& state, const char* opening) {
    std::ostringstream out, err;
    app::RunnerOptions options{TESSARIN_DATA, false, &out, &err};
    app::ScenarioRunner runner(options);
    std::istringstream script(opening);
    if (runner.Run(script) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    for (auto _ : state)
        runner.Frames(1);
}

void BM_MenuIdleFrame(benchmark::State& state) {
    IdleFrames(state, "start\nrun 2\n");
}
BENCHMARK(BM_MenuIdleFrame);

// The punch meter does not drain before the first strike, so this screen can wait for ever.
void BM_PlayIdleFrame(benchmark::State& state) {
    IdleFrames(state, "load 1\nrun 2\n");
}
BENCHMARK(BM_PlayIdleFrame);

} // namespace
