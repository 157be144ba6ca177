#pragma once
// `tessarin --script FILE`: the whole game headless, under a script (the format is the scenario
// file format of the project's shared documentation). Deterministic: seeded generator, fixed frames,
// a scripted wall clock and scripted services.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptReader.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/headless/ScriptedWallClock.h"
#include "backends/headless/SilentAudio.h"
#include "engine/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

namespace app {

class ScenarioRunner;
using ScenarioStep = std::function<void(ScenarioRunner&)>;

// One command of the format: how its line is read (before anything runs) and what it then does.
struct ScenarioCommand {
    bool needsApp = false; // an error before the first start or load
    bool launches = false;
    std::function<ScenarioStep(LineReader&, ScenarioRunner&)> read;
};

struct RunnerOptions {
    std::filesystem::path dataDir;
    bool verbose = false;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

class ScenarioRunner {
public:
    explicit ScenarioRunner(const RunnerOptions& options);
    ~ScenarioRunner();

    // Reads and checks the whole script, then runs it; returns the exit code (0 passed, 1 an expect
    // failed or the game could not start, 2 the script cannot be read).
    int Run(std::istream& script);

    // For commands of other files (fixtures, scripted services) and for the screenshot renderer.
    void AddCommand(const std::string& name, ScenarioCommand command);
    // Called at each launch before the game starts, to give the launch its scripted services.
    void AddLaunchHook(std::function<void(platform::Services&)> hook) {
        launchHooks_.push_back(std::move(hook));
    }
    // A member of `services` in the dump.
    void AddServiceRecord(const std::string& name, std::function<nlohmann::json()> record) {
        serviceRecords_[name] = std::move(record);
    }
    bool Launched() const { return launched_; }
    engine::Engine& GetEngine() { return session_->GetEngine(); }
    GameSession& Session() { return *session_; }
    platform::Services& Services() { return services_; }

    // The state as the dump shows it; Member gives one top-level member.
    nlohmann::json Dump();
    nlohmann::json Member(const std::string& name);
    nlohmann::json ValueAt(const std::string& path);

    void Frames(long long count);
    void QueueTap(float x, float y) { presses_.push_back({x, y}); }
    void QueueKey(engine::Key key) { keyDowns_.push_back(key); }
    double FrameTime() const { return dt_; }
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }

private:
    struct Line {
        int number;
        ScenarioStep step;
    };
    struct Press {
        float x, y;
    };
    void AddCoreCommands();
    void NewSession();
    void Launch(int screen, bool profileOnly);
    void Relaunch();
    void StepFrame(double gameDelta, double realDelta);
    nlohmann::json Prefs() const;
    nlohmann::json Pending();

    RunnerOptions options_;
    std::map<std::string, ScenarioCommand> commands_;
    std::vector<std::function<void(platform::Services&)>> launchHooks_;
    std::map<std::string, std::function<nlohmann::json()>> serviceRecords_;

    config::Settings settings_;
    platform::PreferenceMap prefs_;
    headless::ScriptedWallClock wall_;
    headless::SilentAudio audio_;
    std::unique_ptr<desktop::IcuLocale> locale_;
    platform::Services services_;
    std::unique_ptr<GameSession> session_;

    std::string culture_ = "en-US";
    std::string version_;
    int32_t seed_ = 1;
    int width_ = 1080, height_ = 1920;
    double dt_ = 1.0 / 60.0;
    bool launched_ = false;
    long long framesRun_ = 0;
    std::vector<Press> presses_;
    std::vector<std::pair<int, Press>> releases_;
    std::vector<engine::Key> keyDowns_, keyUps_;
};

// Adds the commands that live with the game code they serve (fixtures, scripted services).
void AddScenarioExtensions(ScenarioRunner& runner);

} // namespace app
