/*
 * Describes, names, lists and checks kept tournament runs, each a .json report with a .scn script
 * of the same name. TournamentReportOf recognises a report among outgoing requests,
 * TournamentRunName makes the file name and KeptAnswer masks secrets in the server's answer.
 * VerifyTournamentRun replays the script and compares the request it sends with the kept report.
 * It finds that request by the stored number, which therefore has to be its position, from zero,
 * among the session's requests.
 */
#include "app/TournamentRuns.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/ScenarioRunner.h"
#include "app/ScriptFile.h"
#include "backends/desktop/LogFile.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string FileSafe(const std::string& text) {
    std::string safe;
    // Takes at most 40 bytes and turns the rest of the punctuation into underscores, so a slash in
    // an id cannot name another folder: "a/b c" becomes "a_b_c". The cast is needed because
    // isalnum is undefined for negative char values.
    for (char c : text.substr(0, 40))
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    return safe.empty() ? "_" : safe;
}

std::optional<json> ReadJson(const fs::path& file) {
    ScriptText text = ReadScriptFile(file.string());
    if (!text.text)
        return std::nullopt;
    // The false turns off exceptions; broken JSON comes back as a discarded value and ends as
    // nullopt, like a file that cannot be read.
    json parsed = json::parse(*text.text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// Strings come without quotes and other values as JSON. A missing or null member gives "?", which
// FileSafe turns into an underscore in a file name.
std::string Text(const json& report, const char* member) {
    const auto it = report.find(member);
    if (it == report.end() || it->is_null())
        return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

fs::path TournamentRunsFolder() {
    return desktop::DefaultStateFolder() / "tournaments";
}

std::optional<json> TournamentReportOf(const platform::HttpRequest& request, const std::string& serverUrl,
                                       size_t number, const std::string& utcDate) {
    // An empty server address has to be ruled out, since every URL starts with the empty string.
    if (request.method != "POST" || serverUrl.empty() || !request.url.starts_with(serverUrl))
        return std::nullopt;
    json body = json::parse(request.body, nullptr, false);
    // This catches malformed bodies too, because a discarded value is not an object.
    if (!body.is_object())
        return std::nullopt;
    json report = {{"date", utcDate}, {"request", number}};
    // Each member is set, to null when the body lacks it, so later lookups find the key. Null is
    // not a number, so such a report cannot pass VerifyTournamentRun.
    for (const char* member : {"tournamentId", "participationId", "score", "duration"})
        report[member] = body.contains(member) ? body[member] : json(nullptr);
    report["answer"] = nullptr;
    return report;
}

std::string TournamentRunName(const json& report) {
    std::string date;
    // Colons are dropped here, before FileSafe would make them underscores: 10:20:30 becomes
    // 102030.
    for (char c : Text(report, "date"))
        if (c != ':')
            date += c;
    return FileSafe(date) + "-" + FileSafe(Text(report, "tournamentId")) + "-" +
           FileSafe(Text(report, "participationId"));
}

json KeptAnswer(const platform::HttpAnswer& answer, const std::vector<std::string>& secrets) {
    std::string body = answer.body;
    for (const std::string& secret : secrets) {
        // An empty secret is found at every position, so the replacing loop below would never end.
        if (secret.empty())
            continue;
        for (size_t at = body.find(secret); at != std::string::npos; at = body.find(secret, at))
            body.replace(at, secret.size(), "***");
    }
    return {{"status", answer.status}, {"body", body}};
}

int ListTournamentRuns(const fs::path& folder, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // A missing folder just means that no run was kept yet, so it counts as success.
    if (!fs::exists(folder, ec)) {
        out << "no tournament runs are kept (" << folder.string() << " holds none)\n";
        return 0;
    }
    std::vector<fs::path> reports;
    // The error_code forms do not throw. A failure ends the loop and is reported after it, before
    // anything is listed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json")
            reports.push_back(it->path());
    if (ec) {
        err << "tessarin: cannot read " << folder.string() << ": " << ec.message() << '\n';
        return 1;
    }
    // Directory order is unspecified. File names made by TournamentRunName begin with the date, so
    // sorting puts runs of the same date together.
    std::sort(reports.begin(), reports.end());
    for (const fs::path& file : reports) {
        const std::optional<json> report = ReadJson(file);
        if (!report) {
            out << file.filename().string() << ": not a readable report\n";
            continue;
        }
        out << Text(*report, "date") << "  tournament " << Text(*report, "tournamentId") << "  participation "
            << Text(*report, "participationId") << "  score " << Text(*report, "score") << "  duration "
            << Text(*report, "duration") << "  answer ";
        const json& answer = report->value("answer", json(nullptr));
        // Dumping the body as a JSON string escapes its line breaks, which keeps each run on one
        // line.
        if (answer.is_object())
            out << Text(answer, "status") << ' ' << json(Text(answer, "body")).dump();
        else
            out << "none";
        out << "  " << fs::path(file).replace_extension(".scn").string() << '\n';
    }
    if (reports.empty())
        out << "no tournament runs are kept (" << folder.string() << " holds none)\n";
    return 0;
}

Verdict VerifyTournamentRun(const fs::path& dataDir, const fs::path& scenario) {
    const fs::path reportFile = fs::path(scenario).replace_extension(".json");
    const std::optional<json> report = ReadJson(reportFile);
    // The number is used as an index, so -1, 1.5 or text is refused. In the verdicts below, the
    // first flag is true once a replay took place and the second when it matched.
    if (!report || !report->contains("request") || !(*report)["request"].is_number_unsigned())
        return {false, false, reportFile.string() + ": no readable report beside the run"};
    ScriptText script = ReadScriptFile(scenario.string());
    if (!script.text)
        return {false, false, script.problem};

    std::ostringstream out, err;
    // The runner's messages go to strings, not the terminal, so that its errors can be quoted in
    // the verdict.
    ScenarioRunner runner(RunnerOptions{dataDir, false, &out, &err});
    std::istringstream in(*script.text);
    const int code = runner.Run(in);
    const auto number = (*report)["request"].get<size_t>();
    const headless::ScriptedHttp* http = runner.Game().GetHttp();
    // Number 3 needs at least four requests in the replay; with fewer, the run did not get as far
    // as its report.
    if (!http || http->Requests().size() <= number) {
        std::string why = err.str();
        if (!why.empty() && why.back() == '\n')
            why.pop_back();
        return {true, false, "the replay sends no report" + (why.empty() ? std::string() : " (" + why + ")")};
    }
    const json sent = json::parse(http->Requests()[number].body, nullptr, false);
    // A member that is missing or not a number on either side counts as a mismatch, so null never
    // equals null.
    auto same = [&](const char* member) {
        if (!sent.is_object() || !sent.contains(member) || !sent[member].is_number() ||
            !(*report)[member].is_number())
            return false;
        // Both sides are the game's 32-bit numbers written in their shortest form.
        return static_cast<float>(sent[member].get<double>()) ==
               static_cast<float>((*report)[member].get<double>());
    };
    // Equal numbers are not enough: a nonzero code from the runner also fails the run, and its
    // reason is added to the line.
    const bool matches = same("score") && same("duration") && code == 0;
    std::string line = "score " + (sent.is_object() ? Text(sent, "score") : "?") + " (reported " +
                       Text(*report, "score") + "), duration " +
                       (sent.is_object() ? Text(sent, "duration") : "?") + " (reported " +
                       Text(*report, "duration") + ")";
    if (code != 0) {
        std::string why = err.str();
        if (!why.empty() && why.back() == '\n')
            why.pop_back();
        line += "; the replay left the recording: " + why;
    }
    return {true, matches, line};
}

} // namespace app
