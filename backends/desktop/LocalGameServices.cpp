/*
 * Keeps achievement progress and best scores in record_ and in a JSON file that several running
 * games may share. The constructor fills record_ from the file. A report first merges its value
 * into record_; Store then takes the lock, reads the file again, merges the two and replaces the
 * file only when the merge adds something. Both steps use the same merge, so a value can rise but
 * not fall. The result of the store is handed to the engine as the answer, and the screens are
 * built from record_ on demand.
 */
#include "backends/desktop/LocalGameServices.h"

#include "backends/desktop/DurableReplace.h"
#include "backends/desktop/FileLock.h"
#include "backends/desktop/MoveAside.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/Engine.h"
#include "platform/OutsideFile.h"

namespace desktop {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

constexpr int kFormat = 1;
// Far above any record this game writes; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// True when the object has these members and no others. The decoder must call it before it looks
// at a member, because operator[] on a const JSON value requires a key that exists.
bool HasExactly(const nlohmann::json& object, std::initializer_list<const char*> members) {
    if (!object.is_object() || object.size() != members.size())
        return false;
    return std::all_of(members.begin(), members.end(), [&](const char* m) { return object.contains(m); });
}

// Rounds down so that progress short of 100 does not read as complete: 99.9 gives "99%", where
// rounding to nearest would give "100%".
std::string PercentText(double percent) {
    return std::to_string(static_cast<int>(std::floor(percent))) + "%";
}

constexpr const char* kStartsEmpty = "; starting with no scores or achievements";

struct RecordFile {
    // Unreadable: something is there that was not read (no permission, a folder, a device, too large);
    // it may be a good record that is out of reach for the moment, so it is never moved or written over.
    // Damaged: read, and not a record.
    enum class Kind { Missing, Read, Unreadable, Damaged } kind;
    LocalGameRecord record;
    std::string problem; // why it was refused
};

// Takes no lock, so the caller decides whether the result can be acted on. The record is filled
// only for Read; the other kinds carry an empty one, which ReadLocked relies on for a missing
// file.
RecordFile ReadRecordFile(const fs::path& file) {
    platform::OutsideFile read = platform::ReadOutsideFile(file, kMaxFileBytes);
    if (read.outcome == platform::OutsideFile::Outcome::Missing)
        return {RecordFile::Kind::Missing, {}, {}};
    if (read.outcome == platform::OutsideFile::Outcome::Refused)
        return {RecordFile::Kind::Unreadable, {}, std::move(read.reason)};
    std::string problem;
    if (std::optional<LocalGameRecord> record = DecodeLocalGameRecord(read.bytes, problem))
        return {RecordFile::Kind::Read, std::move(*record), {}};
    return {RecordFile::Kind::Damaged, {}, std::move(problem)};
}

} // namespace

// Entries are matched by id or board. With 40 in base and 25 in other the result stays 40; an
// entry base lacks is appended in other's order. Merging the same record again changes nothing, so
// a repeated report is harmless.
LocalGameRecord MergeLocalGameRecords(const LocalGameRecord& base, const LocalGameRecord& other) {
    LocalGameRecord merged = base;
    for (const auto& a : other.achievements) {
        auto it = std::find_if(merged.achievements.begin(), merged.achievements.end(),
                               [&](const auto& m) { return m.id == a.id; });
        if (it == merged.achievements.end())
            merged.achievements.push_back(a);
        else
            it->percent = std::max(it->percent, a.percent);
    }
    for (const auto& s : other.scores) {
        auto it = std::find_if(merged.scores.begin(), merged.scores.end(),
                               [&](const auto& m) { return m.board == s.board; });
        if (it == merged.scores.end())
            merged.scores.push_back(s);
        else
            it->best = std::max(it->best, s.best);
    }
    return merged;
}

// The ordered JSON type writes members in the order they are added here, so equal records give the
// same text.
std::string EncodeLocalGameRecord(const LocalGameRecord& record) {
    ordered_json out = {
        {"format", kFormat}, {"achievements", ordered_json::array()}, {"scores", ordered_json::array()}};
    for (const auto& a : record.achievements)
        out["achievements"].push_back({{"id", a.id}, {"percent", a.percent}});
    for (const auto& s : record.scores)
        out["scores"].push_back({{"board", s.board}, {"best", s.best}});
    return out.dump() + "\n";
}

// All or nothing: one bad entry refuses the whole text, and the caller then treats the file as
// damaged. `problem` is set only on refusal.
std::optional<LocalGameRecord> DecodeLocalGameRecord(std::string_view text, std::string& problem) {
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    const nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
    if (in.is_discarded()) {
        problem = "not JSON";
        return std::nullopt;
    }
    if (!HasExactly(in, {"format", "achievements", "scores"}) || !in["achievements"].is_array() ||
        !in["scores"].is_array()) {
        problem = "not a game-services record";
        return std::nullopt;
    }
    if (in["format"] != kFormat) {
        problem = "format " + in["format"].dump() + " is not one this game reads";
        return std::nullopt;
    }
    LocalGameRecord record;
    for (const auto& a : in["achievements"]) {
        if (!HasExactly(a, {"id", "percent"}) || !a["id"].is_string() || !a["percent"].is_number() ||
            !(a["percent"].get<double>() >= 0 && a["percent"].get<double>() <= 100)) {
            problem = "an achievement entry is malformed";
            return std::nullopt;
        }
        std::string id = a["id"].get<std::string>();
        // A duplicate is refused because the merge finds only the first match, and a second entry
        // would keep a stale value.
        if (std::any_of(record.achievements.begin(), record.achievements.end(),
                        [&](const auto& seen) { return seen.id == id; })) {
            problem = "an achievement is listed twice";
            return std::nullopt;
        }
        record.achievements.push_back({std::move(id), a["percent"].get<double>()});
    }
    for (const auto& s : in["scores"]) {
        // An integer above the int64_t range is held as unsigned and still counts as an integer.
        // Without the last test, 9223372036854775808 would turn negative in get<int64_t>().
        if (!HasExactly(s, {"board", "best"}) || !s["board"].is_string() || !s["best"].is_number_integer() ||
            (s["best"].is_number_unsigned() &&
             s["best"].get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
            problem = "a score entry is malformed";
            return std::nullopt;
        }
        std::string board = s["board"].get<std::string>();
        if (std::any_of(record.scores.begin(), record.scores.end(),
                        [&](const auto& seen) { return seen.board == board; })) {
            problem = "a leaderboard is listed twice";
            return std::nullopt;
        }
        record.scores.push_back({std::move(board), s["best"].get<int64_t>()});
    }
    return record;
}

// The default options have both failure chances at 0, so the fixed seed has no visible effect.
LocalGameServices::LocalGameServices(engine::Engine& engine, fs::path folder)
    : LocalGameServices(engine, std::move(folder), Options{}, 0) {}

// file_ is built from the member folder_, which is declared before it; the parameter has been
// moved from by then.
LocalGameServices::LocalGameServices(engine::Engine& engine, fs::path folder, Options options, uint64_t seed)
    : engine_(engine), options_(std::move(options)), random_(seed), folder_(std::move(folder)),
      file_(folder_ / FileName) {
    Load();
}

// The clamp is needed because bernoulli_distribution requires a probability from 0 to 1; a setting
// of 1.5 acts as 1.
bool LocalGameServices::Chance(double probability) {
    return std::bernoulli_distribution(std::clamp(probability, 0.0, 1.0))(random_);
}

// Returns a reference to the stored name or to `id` itself, so the result must not outlive the
// argument. An empty name counts as none.
const std::string& LocalGameServices::NameOf(const std::string& id) const {
    auto it = options_.names.find(id);
    return it == options_.names.end() || it->second.empty() ? id : it->second;
}

void LocalGameServices::Report(const std::string& line) {
    engine_.GetLog().Write("gameservices: " + line);
}

void LocalGameServices::Load() {
    RecordFile read = ReadRecordFile(file_);
    if (read.kind == RecordFile::Kind::Read) {
        record_ = std::move(read.record);
        return;
    }
    if (read.kind == RecordFile::Kind::Missing)
        return;
    // Clearing keepsRecord_ makes each later Store fail at once, so reports are answered with
    // failure while record_ still feeds the screens.
    if (read.kind == RecordFile::Kind::Unreadable) {
        Report(read.problem + "; it is left in place and this session keeps its scores in memory only" +
               kStartsEmpty);
        keepsRecord_ = false;
        return;
    }
    // Only under the lock: another game may be replacing the file this very moment.
    FileLock lock(folder_ / LockName, FileLock::Mode::Wait);
    // keepsRecord_ stays true here, so the next report tries the lock and the file again.
    if (!lock.Held()) {
        Report(file_.string() + " could not be read (" + read.problem +
               ") and is left in place: " + lock.Problem() + kStartsEmpty);
        return;
    }
    // The file is judged afresh: if another game has put a good record in place since the first
    // read, that record is loaded and nothing is moved.
    if (std::optional<LocalGameRecord> record = ReadLocked())
        record_ = std::move(*record);
}

// What the file holds now; a damaged file is moved aside and reads as empty. Nullopt when a damaged file
// could not be moved, so it must not be written over.
std::optional<LocalGameRecord> LocalGameServices::ReadLocked() {
    RecordFile read = ReadRecordFile(file_);
    if (read.kind == RecordFile::Kind::Unreadable) {
        Report(read.problem + "; it is left in place and not written over");
        return std::nullopt;
    }
    // Covers both a good record and a missing file, whose record is empty.
    if (read.kind != RecordFile::Kind::Damaged)
        return std::move(read.record);
    const std::string unreadable = file_.string() + " could not be read (" + read.problem + ")";
    const MoveAsideResult moved = MoveAside(file_);
    if (!moved.movedTo) {
        Report(unreadable + " and " + moved.problem + "; it is left in place and not written over");
        return std::nullopt;
    }
    Report(unreadable + "; moved it to " + moved.movedTo->string());
    return LocalGameRecord{};
}

// Under the lock: read the file again, merge this game's record into it, and write the merge when it holds
// anything the file lacks. True when the file holds all of record_.
bool LocalGameServices::Store() {
    if (!keepsRecord_)
        return false;
    const std::string kept = "; " + file_.string() + " keeps its previous content";
    std::error_code ec;
    // The folder must exist before the lock, since the lock file lives in it. A folder that is
    // already there is no error.
    fs::create_directories(folder_, ec);
    if (ec) {
        Report("could not create " + folder_.string() + ": " + ec.message() + kept);
        return false;
    }
    // The lock object lives until the function returns, so reading, merging and replacing form one
    // step towards other games that take the same lock.
    FileLock lock(folder_ / LockName, FileLock::Mode::Wait);
    if (!lock.Held()) {
        Report(lock.Problem() + kept);
        return false;
    }
    const std::optional<LocalGameRecord> onDisk = ReadLocked();
    if (!onDisk)
        return false;
    // The file's record is the base, so its order is kept and the comparison below is exact. With
    // 90 on disk and 70 here, record_ becomes 90 and nothing is written; with 50 on disk, 70 is
    // written.
    record_ = MergeLocalGameRecords(*onDisk, record_);
    if (record_ == *onDisk)
        return true;
    const ReplaceResult result = ReplaceFileDurably(file_, EncodeLocalGameRecord(record_));
    if (!result.replaced)
        Report(result.problem + kept);
    else if (!result.problem.empty())
        Report("saved " + file_.string() + " but " + result.problem +
               "; the save may not survive a power loss");
    // A replaced file counts as saved even when a problem was reported with it.
    return result.replaced;
}

// The answer is posted to the engine instead of being called here, so the game's callback does not
// run inside its own call. An empty answer is dropped.
void LocalGameServices::Reply(Answer answer, bool success) {
    if (answer)
        engine_.PostServiceAnswer([answer = std::move(answer), success] { answer(success); });
}

void LocalGameServices::SignIn(Answer answer) {
    Reply(std::move(answer), !Chance(options_.signInFailure));
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent, Answer answer) {
    // NaN has to be stopped here: the clamp lets it through, and JSON would store it as null,
    // which the decoder refuses along with the whole file.
    if (std::isnan(percent) || Chance(options_.reportFailure)) {
        Reply(std::move(answer), false);
        return;
    }
    // Out-of-range progress is clamped, so 150 counts as 100. The value stays in record_ even if
    // Store fails, and a later successful Store writes it too.
    record_ = MergeLocalGameRecords(record_, {{{achievementId, std::clamp(percent, 0.0, 100.0)}}, {}});
    Reply(std::move(answer), Store());
}

void LocalGameServices::ReportScore(const std::string& boardId, int64_t score, Answer answer) {
    if (Chance(options_.reportFailure)) {
        Reply(std::move(answer), false);
        return;
    }
    // The first score for a board is taken as it is, even zero or negative; later ones count only
    // when higher.
    record_ = MergeLocalGameRecords(record_, {{}, {{boardId, score}}});
    Reply(std::move(answer), Store());
}

GameServicesScreen LocalGameServices::Screen() const {
    GameServicesScreen screen;
    screen.open = open_;
    if (open_ == GameServicesScreen::Kind::Achievements) {
        screen.title = "Achievements";
        screen.placeholder = "No achievements yet";
        for (const auto& a : record_.achievements) {
            // Tested on the exact value, not on the rounded text, so 99.9 is still locked.
            const bool unlocked = a.percent >= 100;
            screen.rows.push_back({NameOf(a.id), unlocked ? "Unlocked" : PercentText(a.percent), unlocked});
        }
    } else if (open_ == GameServicesScreen::Kind::Leaderboards) {
        screen.title = "Leaderboards";
        screen.placeholder = "No scores yet";
        for (const auto& s : record_.scores)
            screen.rows.push_back({NameOf(s.board), std::to_string(s.best), true});
    }
    return screen;
}

bool LocalGameServices::CloseScreen() {
    const bool wasOpen = open_ != GameServicesScreen::Kind::None;
    open_ = GameServicesScreen::Kind::None;
    return wasOpen;
}

} // namespace desktop
