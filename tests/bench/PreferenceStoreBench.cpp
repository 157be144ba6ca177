// One profile save as the game does it: replace "Save" with the new JSON text, then Flush(), which writes
// the temp file, fsyncs it, renames it and fsyncs the folder, on the disk under /tmp.
#include "backends/desktop/FilePreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_SaveProfile(benchmark::State& state) {
    std::string pattern = "/tmp/tessarin-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path folder = pattern;
    // Two texts of about 200 bytes in turn, so every Flush() has a change to write.
    const std::string profiles[2] = {
        R"({"m_CoinCount":120,"m_Highscore":48,"m_NoAds":false,"m_UnclaimedGiftCoin":0,)"
        R"("m_LastRandomRewardDate":"6/11/2024 9:05:13 PM","m_AchievmentStats":[0,1,2,3,4,5,6,7,8,9,10,11,12]})",
        R"({"m_CoinCount":121,"m_Highscore":48,"m_NoAds":false,"m_UnclaimedGiftCoin":7,)"
        R"("m_LastRandomRewardDate":"6/11/2024 9:17:42 PM","m_AchievmentStats":[0,1,2,3,4,5,6,7,8,9,10,11,12]})",
    };
    bool failed = false;
    {
        desktop::FilePreferenceStore store(folder, [&failed](const std::string&) { failed = true; });
        store.SetBool("FirstPlay", true);
        store.SetInt("UnlockedTotems", 3);
        store.SetBool("IsMusicOn", true);
        size_t turn = 0;
        for (auto _ : state) {
            store.SetString("Save", profiles[turn++ % 2]);
            store.Flush();
        }
    }
    if (failed)
        state.SkipWithError("the store logged a problem");
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
