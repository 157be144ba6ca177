// A child process saves in a loop and is killed with SIGKILL at a random moment; the file it leaves must
// hold exactly the last save that finished or the one in progress. Every store the game keeps on disk runs
// through it. The same harness run against a naive in-place writer must catch it failing, which shows the
// harness can tell.
#include "backends/desktop/FilePreferenceStore.h"
#include "backends/desktop/LocalGameServices.h"
#include "backends/sdl/WindowPlacement.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProfiles[2] = {
    R"({"m_CoinCount":120,"m_Highscore":48,"m_NoAds":false,"m_UnclaimedGiftCoin":0,)"
    R"("m_LastRandomRewardDate":"6/11/2024 9:05:13 PM","m_AchievmentStats":[0,1,2,3,4,5,6,7,8,9,10,)"
    R"(11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39]})",
    R"({"m_CoinCount":98765,"m_Highscore":1234,"m_NoAds":true,"m_UnclaimedGiftCoin":7,)"
    R"("m_LastRandomRewardDate":"12/31/2025 11:59:59 PM","m_AchievmentStats":[9,9,9,9,9,9,9,9,9,9,)"
    R"(9,9,9,9,9,9,9,9,9,9],"note":"quotes \" and\nnew lines and ünïcødé"})",
};

platform::PreferenceEntries PreferenceContent(int32_t n) {
    return {{"Counter", n}, {"Save", kProfiles[n % 2]}};
}

// Written by the child, read by the parent, in memory both share.
struct Progress {
    std::atomic<bool> ready{false};
    std::atomic<bool> complained{false}; // the store logged or reported a failure
    std::atomic<int32_t> started{0};     // counter of the save in progress
    std::atomic<int32_t> completed{0};   // counter of the last save that returned
};

// Setting up content n is kept apart from saving it, so that the harness can tell kills inside a save from
// kills between saves.
struct Save {
    std::function<void(int32_t n)> prepare;
    std::function<void()> save;
};

// One store under the harness: the exact bytes its file holds once save n is on disk, and how the child
// opens it and saves content n.
struct DurableStore {
    const char* name;
    const char* fileName;
    std::function<std::string(int32_t n)> bytesOf;
    std::function<Save(const fs::path& folder, Progress& progress)> open;
};

Save PreferenceSave(std::shared_ptr<platform::PreferenceStore> store) {
    return {[store](int32_t n) {
                store->SetString("Save", kProfiles[n % 2]);
                store->SetInt("Counter", n);
            },
            [store] { store->Flush(); }};
}

const DurableStore kPreferences{
    "FilePreferenceStore", "preferences.dat",
    [](int32_t n) { return desktop::EncodePreferenceFile(PreferenceContent(n)); },
    [](const fs::path& folder, Progress& progress) {
        return PreferenceSave(std::make_shared<desktop::FilePreferenceStore>(
            folder, [&progress](const std::string&) { progress.complained = true; }));
    }};

// The game-services record after save n: the best score only rises, so n is the best.
desktop::LocalGameRecord GameRecordContent(int32_t n) {
    return {{}, {{"high", n}}};
}

const DurableStore kGameServices{
    "LocalGameServices", desktop::LocalGameServices::FileName,
    [](int32_t n) { return desktop::EncodeLocalGameRecord(GameRecordContent(n)); },
    [](const fs::path& folder, Progress& progress) -> Save {
        struct Game {
            engine::Registry registry;
            platform::Services services;
            engine::Engine engine{registry, services, nullptr};
            std::optional<desktop::LocalGameServices> local;
            int32_t score = 0;
        };
        auto game = std::make_shared<Game>();
        game->local.emplace(game->engine, folder);
        return {[game](int32_t n) { game->score = n; },
                [game, &progress] {
                    game->local->ReportScore("high", game->score, {});
                    if (!game->engine.GetLog().Lines().empty())
                        progress.complained = true;
                }};
    }};

sdl::WindowPlacement PlacementContent(int32_t n) {
    return {sdl::WindowPlacement::MinWidth + n % 16000, sdl::WindowPlacement::MinHeight + (n * 7) % 16000,
            n % 2 == 1};
}

const DurableStore kWindowPlacement{"WindowPlacement", "window.txt",
                                    [](int32_t n) { return sdl::FormatPlacement(PlacementContent(n)); },
                                    [](const fs::path& folder, Progress& progress) -> Save {
                                        auto placement = std::make_shared<sdl::WindowPlacement>();
                                        return {[placement](int32_t n) { *placement = PlacementContent(n); },
                                                [placement, file = folder / "window.txt", &progress] {
                                                    if (!sdl::WritePlacement(file, *placement).empty())
                                                        progress.complained = true;
                                                }};
                                    }};

// What a store without the temporary file would do: truncate and rewrite in place, a few chunks at a time,
// with no fsync and no rename. It writes the preference store's bytes.
const DurableStore kNaiveInPlace{
    "naive in-place writer", "preferences.dat",
    [](int32_t n) { return desktop::EncodePreferenceFile(PreferenceContent(n)); },
    [](const fs::path& folder, Progress&) -> Save {
        auto bytes = std::make_shared<std::string>();
        return {[bytes](int32_t n) { *bytes = desktop::EncodePreferenceFile(PreferenceContent(n)); },
                [bytes, file = folder / "preferences.dat"] {
                    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                    if (fd < 0)
                        return;
                    const size_t chunk = bytes->size() / 4 + 1;
                    for (size_t at = 0; at < bytes->size(); at += chunk)
                        if (::write(fd, bytes->data() + at, std::min(chunk, bytes->size() - at)) < 0)
                            break;
                    ::close(fd);
                }};
    }};

[[noreturn]] void SaveUntilKilled(const fs::path& folder, const DurableStore& store, Progress& progress) {
    const Save save = store.open(folder, progress);
    progress.ready = true;
    for (int32_t n = progress.completed + 1;; ++n) {
        save.prepare(n);
        progress.started = n;
        save.save();
        progress.completed = n;
    }
}

std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Verdict { Kept, Corrupt, Lost };

// Lost: no file, an empty one, or the start of a save cut short. Corrupt: anything else that is not exactly
// one of the two saves the child may have left.
Verdict Judge(const DurableStore& store, const std::optional<std::string>& bytes, int32_t completed,
              int32_t started, int32_t& found) {
    if (!bytes || bytes->empty())
        return Verdict::Lost;
    for (int32_t n : {completed, started}) {
        const std::string full = store.bytesOf(n);
        if (*bytes == full) {
            found = n;
            return Verdict::Kept;
        }
        if (bytes->size() < full.size() && full.starts_with(*bytes))
            return Verdict::Lost;
    }
    return Verdict::Corrupt;
}

struct Tally {
    int trials = 0;
    int corrupt = 0;
    int lost = 0;
    int midFlush = 0;  // kills that landed between the start of a save and its return
    int newerKept = 0; // of those, the ones that left the save being flushed
    std::string firstFailure;
    std::vector<std::string> harnessFaults;
};

int TrialCount() {
    int trials = 400;
    if (const char* text = std::getenv("TESSARIN_CRASH_TRIALS")) {
        std::string_view value(text);
        int parsed = 0;
        auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (err == std::errc() && end == value.data() + value.size() && parsed > 0)
            trials = parsed;
    }
    return trials;
}

Tally RunCrashTrials(const DurableStore& store, int trials, uint64_t seed) {
    Tally tally;
    std::string pattern = (fs::temp_directory_path() / "tessarin-crash-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        tally.harnessFaults.push_back("mkdtemp failed");
        return tally;
    }
    const fs::path folder = pattern;
    const fs::path file = folder / store.fileName;
    void* shared =
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        tally.harnessFaults.push_back("mmap failed");
        return tally;
    }
    Progress& progress = *new (shared) Progress;
    const auto seedFile = [&](int32_t n) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << store.bytesOf(n);
    };

    int32_t base = 0;
    seedFile(base);
    std::mt19937_64 random(seed);
    // Log-uniform from 2 µs to 4 ms, so short and long kills are both common.
    std::uniform_real_distribution<double> logMicros(std::log(2.0), std::log(4000.0));
    for (; tally.trials < trials; ++tally.trials) {
        progress.ready = false;
        progress.complained = false;
        progress.started = base;
        progress.completed = base;
        const auto delay = std::chrono::duration<double, std::micro>(std::exp(logMicros(random)));

        const pid_t child = ::fork();
        if (child == 0)
            SaveUntilKilled(folder, store, progress);
        if (child < 0) {
            tally.harnessFaults.push_back("fork failed");
            break;
        }
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (!progress.ready && Clock::now() < giveUp)
            ::sched_yield();
        // Spinning rather than sleeping: a sleep overshoots the short delays by the timer slack.
        const auto killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
        while (Clock::now() < killAt) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!progress.ready || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            tally.harnessFaults.push_back("trial " + std::to_string(tally.trials) +
                                          ": the child did not start or ended by itself");
            break;
        }
        if (progress.complained)
            tally.harnessFaults.push_back("trial " + std::to_string(tally.trials) +
                                          ": the child's store reported a problem");

        const int32_t started = progress.started;
        const int32_t completed = progress.completed;
        if (started != completed)
            ++tally.midFlush;
        const std::optional<std::string> bytes = ReadBytes(file);
        int32_t found = 0;
        const Verdict verdict = Judge(store, bytes, completed, started, found);
        if (verdict == Verdict::Kept) {
            tally.newerKept += started != completed && found == started;
            base = found;
            continue;
        }
        ++(verdict == Verdict::Corrupt ? tally.corrupt : tally.lost);
        if (tally.firstFailure.empty())
            tally.firstFailure = "trial " + std::to_string(tally.trials) + ": " +
                                 (verdict == Verdict::Corrupt ? "corrupt" : "lost") + ", " +
                                 std::to_string(bytes ? bytes->size() : 0) + " bytes after save " +
                                 std::to_string(completed) + " (flushing " + std::to_string(started) + ")";
        base = completed;
        seedFile(base);
    }
    progress.~Progress();
    ::munmap(shared, sizeof(Progress));
    std::error_code ec;
    fs::remove_all(folder, ec);
    return tally;
}

void Print(const char* writer, const Tally& tally) {
    std::printf("crash harness, %s: %d trials, %d corrupt, %d lost, %d killed mid-save (%d of them left the "
                "newer save)\n",
                writer, tally.trials, tally.corrupt, tally.lost, tally.midFlush, tally.newerKept);
}

constexpr uint64_t kSeed = 0x7E55A12Eu;

class DurableStoreCrashTest : public testing::TestWithParam<const DurableStore*> {};

TEST_P(DurableStoreCrashTest, KilledSaveLeavesTheOldOrTheNewContent) {
    const Tally tally = RunCrashTrials(*GetParam(), TrialCount(), kSeed);
    Print(GetParam()->name, tally);
    EXPECT_TRUE(tally.harnessFaults.empty()) << tally.harnessFaults.front();
    EXPECT_EQ(tally.corrupt, 0) << tally.firstFailure;
    EXPECT_EQ(tally.lost, 0) << tally.firstFailure;
    EXPECT_GT(tally.midFlush, 0) << "no kill landed inside a save, so the trials proved nothing";
}

INSTANTIATE_TEST_SUITE_P(EveryStoreOnDisk, DurableStoreCrashTest,
                         testing::Values(&kPreferences, &kGameServices, &kWindowPlacement),
                         [](const testing::TestParamInfo<const DurableStore*>& info) {
                             return std::string(info.param->name);
                         });

TEST(DurableStoreCrashHarnessTest, CatchesANaiveInPlaceWriter) {
    const Tally tally = RunCrashTrials(kNaiveInPlace, TrialCount(), kSeed);
    Print(kNaiveInPlace.name, tally);
    EXPECT_TRUE(tally.harnessFaults.empty()) << tally.harnessFaults.front();
    EXPECT_GT(tally.corrupt + tally.lost, 0);
}

} // namespace
