// The play screen headless: one frame during a run, and a whole run of 10,000 scored strikes by a player
// who never misses, through every bonus stage (the game's own deals and tuning). Each reports the heap
// allocations its frames make.
//
// This binary's operator new is already replaced (EngineFrameBench.cpp), so allocations are counted one
// level lower, at malloc, which that operator new calls; C libraries' allocations count too. Sanitizer
// builds own malloc, and report no count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "tests/unit/PlayGame.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLAY_BENCH_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAY_BENCH_COUNTS_MALLOC 0
#endif
#endif
#ifndef PLAY_BENCH_COUNTS_MALLOC
#define PLAY_BENCH_COUNTS_MALLOC 1
#endif

namespace {
std::atomic<std::size_t> mallocs{0};
} // namespace

#if PLAY_BENCH_COUNTS_MALLOC
// glibc's own allocator under its exported name; free, realloc and the rest stay glibc's.
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* malloc(std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
#endif

namespace {

using play_test::PlayGame;

void CountAllocations(benchmark::State& state, std::size_t made, double frames) {
    if (PLAY_BENCH_COUNTS_MALLOC)
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(made) / frames);
}

// Strikes the wooden half of the lowest plank whenever a strike is accepted (either half in bonus
// mode), then runs the frame.
void PlayFrame(PlayGame& game) {
    Tessarin::GameGUIController& gui = game.Gui();
    if (gui.bCanHit) {
        if (gui.m_CurrentPlank->isLeftWood)
            game.StrikeLeft();
        else
            game.StrikeRight();
    }
    game.Step();
}

std::unique_ptr<PlayGame> StartedRun() {
    auto game = std::make_unique<PlayGame>();
    game->prefs.SetBool("Tutorial", true);
    game->Launch();
    // As the main menu reads it on a first install.
    Tessarin::GameProps::m_UnlockedTotems = -1;
    return game;
}

void BM_PlayFrame(benchmark::State& state) {
    auto game = StartedRun();
    // Past the first bonus, so every kind of frame has run once.
    while (game->Gui().CurrentBonusIndex == 0 && !Tessarin::GameProps::m_IsGameOver)
        PlayFrame(*game);
    const std::size_t before = mallocs.load(std::memory_order_relaxed);
    for (auto _ : state)
        PlayFrame(*game);
    CountAllocations(state, mallocs.load(std::memory_order_relaxed) - before,
                     static_cast<double>(state.iterations()));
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
        Tessarin::GameGUIController& gui = game->Gui();
        const std::size_t before = mallocs.load(std::memory_order_relaxed);
        state.ResumeTiming();
        while (gui.m_CurrentScore < 10000 && !Tessarin::GameProps::m_IsGameOver) {
            PlayFrame(*game);
            ++frames;
        }
        state.PauseTiming();
        made += mallocs.load(std::memory_order_relaxed) - before;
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
