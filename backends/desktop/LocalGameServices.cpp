#include "backends/desktop/LocalGameServices.h"

#include "backends/desktop/FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "engine/Engine.h"

namespace desktop {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

constexpr int kFormat = 1;
// Far above any record this game writes; a larger file is not ours.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

bool HasExactly(const nlohmann::json& object, std::initializer_list<const char*> members) {
    if (!object.is_object() || object.size() != members.size())
        return false;
    return std::all_of(members.begin(), members.end(), [&](const char* m) { return object.contains(m); });
}

std::string PercentText(double percent) {
    return std::to_string(static_cast<int>(std::floor(percent))) + "%";
}

} // namespace

std::string EncodeLocalGameRecord(const LocalGameRecord& record) {
    ordered_json out = {
        {"format", kFormat}, {"achievements", ordered_json::array()}, {"scores", ordered_json::array()}};
    for (const auto& a : record.achievements)
        out["achievements"].push_back({{"id", a.id}, {"percent", a.percent}});
    for (const auto& s : record.scores)
        out["scores"].push_back({{"board", s.board}, {"best", s.best}});
    return out.dump() + "\n";
}

std::optional<LocalGameRecord> DecodeLocalGameRecord(std::string_view text, std::string& problem) {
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
        if (std::any_of(record.achievements.begin(), record.achievements.end(),
                        [&](const auto& seen) { return seen.id == id; })) {
            problem = "an achievement is listed twice";
            return std::nullopt;
        }
        record.achievements.push_back({std::move(id), a["percent"].get<double>()});
    }
    for (const auto& s : in["scores"]) {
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

LocalGameServices::LocalGameServices(engine::Engine& engine, fs::path folder)
    : engine_(engine), folder_(std::move(folder)), file_(folder_ / FileName) {
    Load();
}

void LocalGameServices::Report(const std::string& line) {
    engine_.GetLog().Write("gameservices: " + line);
}

void LocalGameServices::Load() {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found)
        return;
    if (status.type() != fs::file_type::regular) {
        MoveAside("it is not a regular file");
        return;
    }
    const std::uintmax_t size = fs::file_size(file_, ec);
    if (ec || size > kMaxFileBytes) {
        MoveAside(ec ? ec.message() : "it is too large");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        MoveAside("it cannot be read");
        return;
    }
    std::string problem;
    if (std::optional<LocalGameRecord> record = DecodeLocalGameRecord(text, problem))
        record_ = std::move(*record);
    else
        MoveAside(problem);
}

void LocalGameServices::MoveAside(const std::string& problem) {
    const std::string unreadable = file_.string() + " could not be read (" + problem + ")";
    const std::string base = file_.string() + ".damaged-" + UtcStamp();
    for (int n = 1; n <= 100; ++n) {
        const fs::path target = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        if (::rename(file_.c_str(), target.c_str()) != 0) {
            Report(unreadable + " nor moved to " + target.string() + ": " + ErrorText(errno) +
                   "; starting with no scores or achievements");
            return;
        }
        SyncFolder(folder_);
        Report(unreadable + "; moved it to " + target.string() +
               " and started with no scores or achievements");
        return;
    }
    Report(unreadable +
           " and no free name was found to move it aside; starting with no scores or achievements");
}

// Written beside the file, made durable, then renamed over it: a crash leaves the old record or the
// new one, never a mix.
bool LocalGameServices::Save() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path temp = file_.string() + ".tmp";
    const std::string kept = "; " + file_.string() + " keeps its previous content";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Report("could not create " + temp.string() + ": " + ErrorText(errno) + kept);
        return false;
    }
    bool written = WriteAll(fd, EncodeLocalGameRecord(record_)) && SyncFd(fd);
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written || ::rename(temp.c_str(), file_.c_str()) != 0) {
        if (written)
            err = errno;
        ::unlink(temp.c_str());
        Report("could not write " + file_.string() + ": " + ErrorText(err) + kept);
        return false;
    }
    SyncFolder(folder_);
    return true;
}

void LocalGameServices::Reply(Answer answer, bool success) {
    if (answer)
        engine_.PostServiceAnswer([answer = std::move(answer), success] { answer(success); });
}

void LocalGameServices::SignIn(Answer answer) {
    Reply(std::move(answer), true);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent, Answer answer) {
    if (std::isnan(percent)) {
        Reply(std::move(answer), false);
        return;
    }
    percent = std::clamp(percent, 0.0, 100.0);
    auto it = std::find_if(record_.achievements.begin(), record_.achievements.end(),
                           [&](const auto& a) { return a.id == achievementId; });
    bool changed = true;
    if (it == record_.achievements.end())
        record_.achievements.push_back({achievementId, percent});
    else if (it->percent < percent)
        it->percent = percent;
    else
        changed = false;
    Reply(std::move(answer), !changed || Save());
}

void LocalGameServices::ReportScore(const std::string& boardId, int64_t score, Answer answer) {
    auto it = std::find_if(record_.scores.begin(), record_.scores.end(),
                           [&](const auto& s) { return s.board == boardId; });
    bool changed = true;
    if (it == record_.scores.end())
        record_.scores.push_back({boardId, score});
    else if (it->best < score)
        it->best = score;
    else
        changed = false;
    Reply(std::move(answer), !changed || Save());
}

GameServicesScreen LocalGameServices::Screen() const {
    GameServicesScreen screen;
    screen.open = open_;
    if (open_ == GameServicesScreen::Kind::Achievements) {
        screen.title = "Achievements";
        screen.placeholder = "No achievements yet";
        for (const auto& a : record_.achievements) {
            const bool unlocked = a.percent >= 100;
            screen.rows.push_back({a.id, unlocked ? "Unlocked" : PercentText(a.percent), unlocked});
        }
    } else if (open_ == GameServicesScreen::Kind::Leaderboards) {
        screen.title = "Leaderboards";
        screen.placeholder = "No scores yet";
        for (const auto& s : record_.scores)
            screen.rows.push_back({s.board, std::to_string(s.best), true});
    }
    return screen;
}

bool LocalGameServices::CloseScreen() {
    const bool wasOpen = open_ != GameServicesScreen::Kind::None;
    open_ = GameServicesScreen::Kind::None;
    return wasOpen;
}

} // namespace desktop
