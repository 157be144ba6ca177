#pragma once
// The window's recording of its session (app/SessionRecording.h): it stands the recording services in
// front of the desktop's, feeds the recording each frame, and writes it out, each file replaced
// durably: the --record file at each screen change and at the end, and for each tournament report the
// run and its report in the tournaments folder (app/TournamentRuns.h), again once the answer came.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RecordingServices.h"
#include "app/SessionRecording.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/Services.h"

namespace app {

struct RecorderOptions {
    std::optional<std::filesystem::path> file; // --record FILE
    std::filesystem::path tournaments;         // where tournament runs are kept
    config::Settings defaults;                 // the data folder's, which the recorded settings differ from
    int32_t seed = 1;
    std::string version;
    int firstScreen = 0;
    // Where a file that could not be written is said.
    std::function<void(const std::string&)> log;
};

class SessionRecorder {
public:
    // Puts its services in front of the ones in `services`; they stay there while it lives.
    SessionRecorder(RecorderOptions options, const config::Settings& settings, platform::Services& services,
                    engine::Engine& engine);

    void BeforeFrame();
    // A pause or resume the window posted for the next frame.
    void Pause(bool paused) { recording_->Note(paused ? "pause" : "resume"); }
    void AfterFrame(double realDelta);
    // The end of the session: the last write of the --record file.
    void Finish();
    // The recording as it stands, with the expects of the state now.
    std::string Script() { return recording_->Script(Expects()); }

private:
    struct KeptRun {
        size_t request;
        std::string name;
        nlohmann::json report;
        bool due = true; // written after the frame that changed it
    };
    void Write(const std::filesystem::path& file, const std::string& text);
    std::vector<std::string> Expects();
    void KeepDueRuns();

    RecorderOptions options_;
    const config::Settings& settings_;
    platform::Services& services_;
    engine::Engine& engine_;
    std::optional<SessionRecording> recording_;
    std::vector<std::string> secrets_;
    std::unique_ptr<RecordingHttp> http_;
    std::unique_ptr<RecordingAds> ads_;
    std::unique_ptr<RecordingAttribution> attribution_;
    std::unique_ptr<RecordingNotifications> notifications_;
    std::vector<KeptRun> runs_;
    int screen_ = -1;
};

} // namespace app
