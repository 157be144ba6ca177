#pragma once
// The tournament runs a window kept in the state folder's tournaments/ folder: each run's recording
// (RUN.scn, a scenario that replays the session up to the report and its answer) beside its report
// (RUN.json: when it was sent, the ids, the score and duration, the request's number in the session, and
// the server's status and body once they came). The platform's keys are in neither.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Http.h"

namespace app {

// $XDG_STATE_HOME/tessarin/tournaments.
std::filesystem::path TournamentRunsFolder();

// The report a request carries when it is a tournament report to serverUrl, without its keys; none for
// any other request.
std::optional<nlohmann::json> TournamentReportOf(const platform::HttpRequest& request,
                                                 const std::string& serverUrl, size_t number,
                                                 const std::string& utcDate);

// A file name for a run: its UTC date and ids, kept to letters, digits, '-', '_' and '.'.
std::string TournamentRunName(const nlohmann::json& report);

// The answer as kept: its status and its body with every given secret blanked out.
nlohmann::json KeptAnswer(const platform::HttpAnswer& answer, const std::vector<std::string>& secrets);

// `--reports`: one line per kept run, oldest first. Returns the exit code (0; 1 when the folder cannot be
// read).
int ListTournamentRuns(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);

struct Verdict {
    bool readable = true; // false: the run or its report could not be read, so nothing was compared
    bool matches = false;
    std::string line; // what was compared, or why nothing could be
};
// `--verify FILE`: replays RUN.scn headless and compares the report the replay sends with RUN.json's.
// Throws config::SettingsError for a data folder whose settings cannot be read.
Verdict VerifyTournamentRun(const std::filesystem::path& dataDir, const std::filesystem::path& scenario);

} // namespace app
