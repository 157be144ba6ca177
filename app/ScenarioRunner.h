#pragma once
// `tessarin --script FILE`: the whole game headless, under a script (the format is the scenario
// file format of the project's shared documentation). Deterministic: seeded generator, fixed frames,
// a scripted wall clock and scripted services, all of them the headless game's.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/HeadlessGame.h"
#include "app/ScriptReader.h"
#include "engine/Input.h"

namespace app {

class ScenarioRunner;
using ScenarioStep = std::function<void(ScenarioRunner&)>;

// One command of the format: how its line is read (before anything runs) and what it then does.
struct ScenarioCommand {
    bool needsApp = false; // an error before the first start or load
    bool launches = false;
    std::function<ScenarioStep(LineReader&, ScenarioRunner&)> read;
};

// A check that did not hold (an expect, an until, a call with no live instance) or a game that could
// not start: the run ends with exit code 1 after this one line.
struct ScenarioFailure {
    std::string line;
};

struct RunnerOptions {
    std::filesystem::path dataDir;
    bool verbose = false;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // HTTP requests go out through the desktop client instead of the script's `http` answers.
    bool liveHttp = false;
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
    // A member of `services` in the dump.
    void AddServiceRecord(const std::string& name, std::function<nlohmann::json()> record) {
        serviceRecords_[name] = std::move(record);
    }
    HeadlessGame& Game() { return *game_; }
    bool Launched() const { return game_->Launched(); }
    engine::Engine& GetEngine() { return game_->GetEngine(); }
    int ScreenWidth() const { return game_->ScreenWidth(); }
    int ScreenHeight() const { return game_->ScreenHeight(); }
    void Frames(long long count) { game_->Frames(count); }
    // Where `dump` writes.
    std::ostream& Out() { return *options_.out; }

    // The state as the dump shows it; Member gives one top-level member.
    nlohmann::json Dump();
    nlohmann::json Member(const std::string& name);
    nlohmann::json ValueAt(const std::string& path);

private:
    struct Line {
        int number;
        ScenarioStep step;
    };
    nlohmann::json Prefs();
    nlohmann::json Pending();

    RunnerOptions options_;
    std::unique_ptr<HeadlessGame> game_;
    std::map<std::string, ScenarioCommand> commands_;
    std::map<std::string, std::function<nlohmann::json()>> serviceRecords_;
};

// The next word as a key's name (Left, Right, A, D, Escape); any other word fails the line.
engine::Key KeyNamed(LineReader& r);

// The commands of the format itself: settings before a launch, launches, frames, input, checks.
void AddCoreScenarioCommands(ScenarioRunner& runner);
// Adds the commands that live with the game code they serve (fixtures, scripted services).
void AddScenarioExtensions(ScenarioRunner& runner);

} // namespace app
