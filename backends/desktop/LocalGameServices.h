#pragma once
// Game services on a desktop: the player's best scores and achievement progress kept in a small JSON
// file beside the preference store, sign-in, and two simple screens that the window draws over the
// game. Sign-in and reports can be made to fail by chance (options from the deployment settings), so
// that the game's handling of a service that says no can be played by hand.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameServices.h"

namespace engine {
class Engine;
}

namespace desktop {

// What the file holds, in the order things were first reported (totems unlock in order, so the
// achievements list reads in totem order).
struct LocalGameRecord {
    struct Achievement {
        std::string id;
        double percent; // 0 to 100; 100 is unlocked
        bool operator==(const Achievement&) const = default;
    };
    struct Score {
        std::string board;
        int64_t best;
        bool operator==(const Score&) const = default;
    };
    std::vector<Achievement> achievements;
    std::vector<Score> scores;
    bool operator==(const LocalGameRecord&) const = default;
};

// The higher progress and the higher best of each, and everything either holds; `base`'s order first.
LocalGameRecord MergeLocalGameRecords(const LocalGameRecord& base, const LocalGameRecord& other);

// {"format":1,"achievements":[{"id","percent"}...],"scores":[{"board","best"}...]}
std::string EncodeLocalGameRecord(const LocalGameRecord& record);
// Accepts what EncodeLocalGameRecord writes; anything else is refused with the reason in `problem`.
std::optional<LocalGameRecord> DecodeLocalGameRecord(std::string_view text, std::string& problem);

// The screen the window shows over the game while one is open.
struct GameServicesScreen {
    enum class Kind { None, Achievements, Leaderboards };
    struct Row {
        std::string name;  // the achievement's or the leaderboard's display name, or its id
        std::string value; // "Unlocked", "40%", or the best score
        bool complete;     // an unlocked achievement (drawn highlighted); true for every score
    };
    Kind open = Kind::None;
    std::string title;       // "Achievements" or "Leaderboards"
    std::vector<Row> rows;   // in the record's order
    std::string placeholder; // shown instead of rows when there are none
};

// Several games may share the folder: every save takes gameservices.lock, reads the file again and writes
// the merge of it and this game's record, so neither game's best score or unlock is lost.
class LocalGameServices : public platform::GameServices {
public:
    static constexpr const char* FileName = "gameservices.json";
    static constexpr const char* LockName = "gameservices.lock";

    struct Options {
        double signInFailure = 0; // chance that a sign-in answers failure, 0..1
        double reportFailure = 0; // chance that a report never arrives: nothing is kept, failure answered
        // What the screens call an achievement or a leaderboard, by id; an id without one shows as is.
        std::map<std::string, std::string, std::less<>> names = {};
    };

    // Reads folder/gameservices.json; a file that cannot be read is moved aside to
    // gameservices.json.damaged-<UTC time> and the record starts empty. Problems go to the engine's
    // log as one line each.
    LocalGameServices(engine::Engine& engine, std::filesystem::path folder);
    LocalGameServices(engine::Engine& engine, std::filesystem::path folder, Options options,
                      uint64_t seed = std::random_device{}());

    void Activate() override {}
    void SignIn(Answer answer) override;
    // Progress only rises; a report answers success once the file holds it, and failure for as long as
    // it does not, however often it is repeated.
    void ReportProgress(const std::string& achievementId, double percent, Answer answer) override;
    // The leaderboard keeps the player's best score; answered as ReportProgress is.
    void ReportScore(const std::string& boardId, int64_t score, Answer answer) override;
    void ShowAchievementsUI() override { open_ = GameServicesScreen::Kind::Achievements; }
    void ShowLeaderboardsUI() override { open_ = GameServicesScreen::Kind::Leaderboards; }

    // What to draw now; Kind::None when no screen is open.
    GameServicesScreen Screen() const;
    // The player's close input (a tap, Escape or Back while a screen is open). True when a screen was
    // open: the input is then taken by it and does not reach the game.
    bool CloseScreen();

    const LocalGameRecord& Record() const { return record_; }

private:
    void Load();
    std::optional<LocalGameRecord> ReadLocked();
    bool Store();
    void Reply(Answer answer, bool success);
    void Report(const std::string& line);
    bool Chance(double probability);
    const std::string& NameOf(const std::string& id) const;

    engine::Engine& engine_;
    Options options_;
    std::mt19937_64 random_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    LocalGameRecord record_;
    bool keepsRecord_ = true; // false when the file at start was there but could not be read
    GameServicesScreen::Kind open_ = GameServicesScreen::Kind::None;
};

} // namespace desktop
