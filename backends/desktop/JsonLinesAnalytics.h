#pragma once
// Analytics on a desktop: every event is appended as one JSON line to analytics.jsonl in the data
// folder, {"event":NAME,"params":{NAME:VALUE...},"time":"2026-01-01T12:00:00Z"}. The dependency check
// makes sure the folder and the file can be written, on a worker thread of its own.
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Analytics.h"

namespace desktop {

class JsonLinesAnalytics : public platform::Analytics {
public:
    using Log = std::function<void(const std::string&)>;
    static constexpr const char* FileName = "analytics.jsonl";
    // What a check reports when the file cannot be written.
    static constexpr const char* FailureName = "UnavailableDataFolder";

    // folder: desktop::DefaultDataFolder() in the game. log receives one line per event that could
    // not be written, on the thread that logged it.
    JsonLinesAnalytics(std::filesystem::path folder, Log log);
    // Waits for the checks still running, so their reports never outlive the service. The app destroys
    // it before the engine whose log the reports may write to.
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    // Reports on the worker thread.
    void CheckDependencies(Checked done) override;
    // Makes the folder when it is missing.
    void LogEvent(const std::string& name, const Params& params) override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    Log log_;
    std::vector<std::thread> checks_;
};

} // namespace desktop
