/*
 * Appends events to a file that is opened anew for each one, so no stream is held between calls. A
 * dependency check tries the same folder and file on a worker thread, which uses its own copies of
 * the paths; the destructor joins those threads.
 */
#include "backends/desktop/JsonLinesAnalytics.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace desktop {

namespace fs = std::filesystem;

namespace {
std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The folder exists (or can be made) and the file opens for appending.
bool CanWrite(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Append mode makes a missing file but leaves existing lines alone, so a check loses no
    // events.
    std::ofstream probe(file, std::ios::app);
    return probe.good();
}
} // namespace

JsonLinesAnalytics::JsonLinesAnalytics(fs::path folder, Log log)
    : folder_(std::move(folder)), file_(folder_ / FileName), log_(std::move(log)) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    // Destroying a thread that is still joinable would end the process.
    for (std::thread& check : checks_)
        check.join();
}

void JsonLinesAnalytics::CheckDependencies(Checked done) {
    checks_.emplace_back([folder = folder_, file = file_, done = std::move(done)] {
        done(CanWrite(folder, file) ? platform::DependencyStatus::Available()
                                    : platform::DependencyStatus::Failure(FailureName));
    });
}

void JsonLinesAnalytics::LogEvent(const std::string& name, const Params& params) {
    nlohmann::json line = {{"time", UtcNow()}, {"event", name}, {"params", params}};
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::ofstream out(file_, std::ios::app);
    // Invalid UTF-8 is replaced, where the default handler would throw; the indent of -1 keeps the
    // object on one line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed before the test, so that a write error still hidden by buffering shows in the
    // stream's state.
    out.flush();
    if (!out && log_)
        log_("Analytics: cannot append to " + file_.string() + "; the event \"" + name + "\" is lost");
}

} // namespace desktop
