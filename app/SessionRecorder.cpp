/*
 * Records a played session as a script that can be replayed and checked. The constructor captures
 * the starting state and puts recording wrappers in front of the http, ads, attribution and
 * notification services, so their answers arrive as script lines between the BeforeFrame and
 * AfterFrame calls that bracket each frame. The script is written when the screen changes and at
 * Finish. A tournament report sent over http is also kept, and is saved with its own copy of the
 * script once its answer has come.
 */
#include "app/SessionRecorder.h"

#include <chrono>
#include <ctime>

#include "app/StateDump.h"
#include "app/TournamentRuns.h"
#include "backends/desktop/DurableReplace.h"
#include "platform/Locale.h"
#include "platform/PreferenceStore.h"
#include "platform/WallClock.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Settings a recording never holds: the replay is checked with the data folder's.
constexpr const char* kSecretSettings[] = {"m_CompanyKey", "m_GameKey", "m_ValidationKey",
                                           "m_Attribution_DevKey"};

// Gives only the settings that differ from the defaults, as text, so a replay starts from the
// defaults and applies these.
std::vector<std::pair<std::string, std::string>> ChangedSettings(const config::Settings& settings,
                                                                 const config::Settings& defaults) {
    std::vector<std::pair<std::string, std::string>> changed;
    for (const auto& [key, value] : settings.All().items()) {
        // Skipped before the comparison, so these keys are left out even when they differ from the
        // defaults.
        if (std::find(std::begin(kSecretSettings), std::end(kSecretSettings), key) !=
            std::end(kSecretSettings))
            continue;
        // Has is tested first so the lookup happens only for a key the defaults hold; a key
        // missing there counts as changed.
        if (!defaults.Has(key) || defaults.All()[key] != value)
            changed.emplace_back(key, settings.GetString(key));
    }
    return changed;
}

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace

// The order matters: the starting state is taken first, then the wrappers are built around the
// services as they are, and only then do the pointers in services_ switch to the wrappers. Those
// pointers and the callbacks refer to this object, so it must stay in place for as long as the
// services are used.
SessionRecorder::SessionRecorder(RecorderOptions options, const config::Settings& settings,
                                 platform::Services& services, engine::Engine& engine)
    : options_(std::move(options)), settings_(settings), services_(services), engine_(engine) {
    // The values of the settings kept out of the recording are gathered here for KeptAnswer.
    for (const char* key : kSecretSettings)
        if (settings_.Has(key))
            secrets_.push_back(settings_.GetString(key));
    RecordingStart start;
    start.seed = options_.seed;
    start.version = options_.version;
    // Without a locale service the recording states en-US, so a replay still has a culture to
    // start with.
    start.culture = services_.locale ? services_.locale->DeviceCultureName() : "en-US";
    start.firstScreen = options_.firstScreen;
    start.settings = ChangedSettings(settings_, options_.defaults);
    // These are the preferences as they stand when the recorder is built; changes made during play
    // are not added to them.
    start.prefs = services_.prefs->Entries();
    recording_.emplace(std::move(start));

    // Each wrapper gets its own copy of this function, and all of them write into the one
    // recording, so lines from different services keep the order in which they came.
    auto note = [this](std::string line) { recording_->Note(std::move(line)); };
    RecordingHttp::Watch watch;
    watch.sent = [this](size_t number, const platform::HttpRequest& request) {
        const std::string serverUrl = settings_.Has("m_ServerURL") ? settings_.GetString("m_ServerURL") : "";
        // TournamentReportOf gives nothing for requests that are not tournament reports, and those
        // leave no kept run.
        if (std::optional<json> report = TournamentReportOf(request, serverUrl, number, UtcNow())) {
            std::string name = TournamentRunName(*report);
            // A name already used on disk gets a number: if the .json of run exists, run-2 is
            // tried, then run-3, until one is free.
            for (int n = 2; fs::exists(options_.tournaments / (name + ".json")); ++n)
                name = TournamentRunName(*report) + "-" + std::to_string(n);
            runs_.push_back(KeptRun{number, std::move(name), std::move(*report)});
        }
    };
    watch.answered = [this](size_t number, const platform::HttpAnswer& answer) {
        // The request number ties the answer to its run. The run is only marked here and written
        // in AfterFrame, so the saved script also holds the frame in which the answer came.
        for (KeptRun& run : runs_)
            if (run.request == number) {
                run.report["answer"] = KeptAnswer(answer, secrets_);
                run.due = true;
            }
    };
    // Must come before services_.http is replaced below, or the wrapper would pass its calls to
    // itself.
    http_ = std::make_unique<RecordingHttp>(*services_.http, note, std::move(watch));
    ads_ = std::make_unique<RecordingAds>(*services_.ads, note);
    attribution_ = std::make_unique<RecordingAttribution>(*services_.attribution, note);
    services_.http = http_.get();
    services_.ads = ads_.get();
    notifications_ = std::make_unique<RecordingNotifications>(*services_.notifications, note);
    services_.attribution = attribution_.get();
    services_.notifications = notifications_.get();
}

// Called before the engine runs a frame, with the input that frame is about to see.
void SessionRecorder::BeforeFrame() {
    const engine::Input& input = engine_.GetInput();
    // The wall clock is set once, before the first frame, as the time from which the replay
    // starts.
    if (recording_->Frames() == 0)
        recording_->SetClock(services_.wallClock->Now());
    recording_->BeforeFrame(input, input.ScreenWidth(), input.ScreenHeight());
}

// The frame is closed in the recording first, so that any script written below counts it in its
// expected frame number.
void SessionRecorder::AfterFrame(double realDelta) {
    recording_->AfterFrame(realDelta);
    KeepDueRuns();
    // Writing at each change of screen leaves a usable script on disk up to that point even if
    // Finish is never reached.
    if (engine_.ActiveScreen() != screen_) {
        screen_ = engine_.ActiveScreen();
        if (options_.file)
            Write(*options_.file, recording_->Script(Expects()));
    }
}

void SessionRecorder::Finish() {
    if (options_.file)
        Write(*options_.file, recording_->Script(Expects()));
}

// Does nothing, and builds no script, unless at least one run has been answered since the last
// call.
void SessionRecorder::KeepDueRuns() {
    bool due = false;
    for (const KeptRun& run : runs_)
        due = due || run.due;
    if (!due)
        return;
    std::error_code ec;
    // create_directories returns true only when it made the folder, so the permissions are
    // narrowed to the owner then and a folder that already existed keeps its own.
    if (fs::create_directories(options_.tournaments, ec))
        fs::permissions(options_.tournaments, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Built once, since runs that fall due in the same frame share the same recording.
    const std::string script = recording_->Script(Expects());
    for (KeptRun& run : runs_) {
        if (!run.due)
            continue;
        // The run first: a report on disk always has its recording beside it.
        Write(options_.tournaments / (run.name + ".scn"), script);
        Write(options_.tournaments / (run.name + ".json"), run.report.dump(2) + "\n");
        // Cleared whether or not the writes succeeded, so a failed write is logged and not tried
        // again in the next frame.
        run.due = false;
    }
}

// A failed write only leaves a line in the log, if there is one; the game goes on.
void SessionRecorder::Write(const fs::path& file, const std::string& text) {
    const desktop::ReplaceResult result = desktop::ReplaceFileDurably(file, text);
    if (!result.problem.empty() && options_.log)
        options_.log("recording: " + result.problem);
}

// What a replay must reach: the screen, the run's score, the coins and the high score, after as many
// frames.
std::vector<std::string> SessionRecorder::Expects() {
    std::vector<std::string> lines;
    // With 120 recorded frames the line reads expect frame == 120.
    lines.push_back("expect frame == " + std::to_string(recording_->Frames()));
    lines.push_back("expect scene == " + json(engine_.ActiveScreen()).dump());
    engine::Registry& registry = engine_.GetRegistry();
    for (const char* path : {"GameGUIController.m_CurrentScore", "InventoryController.m_GameData.m_CoinCount",
                             "InventoryController.m_GameData.m_Highscore"}) {
        const std::vector<std::string> parts = SplitPath(path);
        const engine::ClassInfo* info = registry.Find(parts[0]);
        // A class the registry does not know gives null, so the check is still written and expects
        // null.
        const json value = info ? Navigate(DumpClass(*info), parts, 1) : json(nullptr);
        // dump writes the value as JSON, with quotes around a text, which is the form
        // LineReader::Value can read back.
        lines.push_back(std::string("expect ") + path + " == " + value.dump());
    }
    return lines;
}

} // namespace app
