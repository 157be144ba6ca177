// The play screen headless: one frame during a run, and a whole run of 10,000 scored strikes by a player
// who never misses, through every bonus stage (the game's own deals and tuning). Each reports the heap
// allocations its frames make: operator new and the C libraries' mallocs, as the engine frames' count
// (none in sanitizer builds, which own malloc).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "app/HeadlessGame.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "tests/support/AllocationCounter.h"

namespace {

using test_support::AllocationCounter;

void CountAllocations(benchmark::State& state, std::size_t made, double frames) {
    if (AllocationCounter::CountsCMalloc())
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(made) / frames);
}

// Strikes the wooden half of the lowest plank whenever a strike is accepted (either half in bonus
// mode), then runs the frame.
void PlayFrame(app::HeadlessGame& game) {
    auto& gui = game.Instance<Tessarin::GameGUIController>();
    if (gui.bCanHit)
        game.Strike(!gui.m_CurrentPlank->isLeftWood);
    game.Frames(1);
}

std::unique_ptr<app::HeadlessGame> StartedRun() {
    app::HeadlessOptions options;
    options.dataDir = TESSARIN_DATA;
    auto game = std::make_unique<app::HeadlessGame>(options);
    game->GetPrefs().SetBool("Tutorial", true);
    game->Launch(1, true);
    // As the main menu reads it on a first install.
    Tessarin::GameProps::m_UnlockedTotems = -1;
    return game;
}

void BM_PlayFrame(benchmark::State& state) {
    auto game = StartedRun();
    // Past the first bonus, so every kind of frame has run once.
    while (game->Instance<Tessarin::GameGUIController>().CurrentBonusIndex == 0 &&
           !Tessarin::GameProps::m_IsGameOver)
        PlayFrame(*game);
    std::optional<AllocationCounter> counter(std::in_place, AllocationCounter::Scope::AlsoCMalloc);
    for (auto _ : state)
        PlayFrame(*game);
    const std::size_t made = counter->Count();
    counter.reset();
    CountAllocations(state, made, static_cast<double>(state.iterations()));
    if (Tessarin::GameProps::m_IsGameOver)
        state.SkipWithError("the run ended");
}
BENCHMARK(BM_PlayFrame);

void BM_Run10000Strikes(benchmark::State& state) {
    double frames = 0;
    std::size_t made = 0;
    int stages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = StartedRun();
        auto& gui = game->Instance<Tessarin::GameGUIController>();
        std::optional<AllocationCounter> counter(std::in_place, AllocationCounter::Scope::AlsoCMalloc);
        state.ResumeTiming();
        while (gui.m_CurrentScore < 10000 && !Tessarin::GameProps::m_IsGameOver) {
            PlayFrame(*game);
            ++frames;
        }
        state.PauseTiming();
        made += counter->Count();
        counter.reset();
        stages = gui.CurrentBonusIndex + 1;
        if (gui.m_CurrentScore < 10000)
            state.SkipWithError("the run ended before 10,000 strikes");
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames/run"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["s/frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["stages"] = stages;
    // Includes each run's first frames of every kind (first sounds, first bonus).
    CountAllocations(state, made, frames);
}
BENCHMARK(BM_Run10000Strikes)->Unit(benchmark::kMillisecond);

} // namespace
