/*
 * Runs a scenario script against one headless game in two passes: every line is first read into a
 * step, and only when the whole script is readable do the steps run in order. Commands come from a
 * table filled in the constructor, and each one reads its own line. The same object shows the
 * game's state as JSON, one member at a time or as a full dump, for checks and output.
 */
#include "app/ScenarioRunner.h"

#include <iostream>
#include <vector>

#include "app/Comparison.h"
#include "app/LocalTimeText.h"
#include "app/StateDump.h"
#include "config/ScreenLoader.h"

namespace app {

using nlohmann::json;

namespace {
// The log sink copies the err pointer, not a reference to the options, so it does not depend on
// how long the argument lives; the stream itself must outlive the game.
HeadlessOptions GameOptions(const RunnerOptions& options) {
    HeadlessOptions game;
    game.dataDir = options.dataDir;
    game.liveHttp = options.liveHttp;
    if (options.verbose)
        game.logSink = [err = options.err](const std::string& line) { *err << line << '\n'; };
    return game;
}
} // namespace

// Commands are added in the body, when the game and both tables exist, so the functions called
// here may already use the runner.
ScenarioRunner::ScenarioRunner(const RunnerOptions& options)
    : options_(options), game_(std::make_unique<HeadlessGame>(GameOptions(options))) {
    AddCoreScenarioCommands(*this);
    AddScenarioExtensions(*this);
}

ScenarioRunner::~ScenarioRunner() = default;

// A name added again replaces the earlier command, so an extension would win over a core command
// of the same name.
void ScenarioRunner::AddCommand(const std::string& name, ScenarioCommand command) {
    commands_[name] = std::move(command);
}

json ScenarioRunner::Prefs() {
    json prefs = json::object();
    for (const auto& entry : game_->GetPrefs().Entries())
        std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
    return prefs;
}

// Each entry reads as class name, dot, operation; the same operation pending twice is listed
// twice.
json ScenarioRunner::Pending() {
    json pending = json::array();
    game_->GetEngine().GetScheduler().ForEachPending([&](const engine::Behaviour& owner, const char* op) {
        pending.push_back(owner.Class().name + "." + op);
    });
    return pending;
}

// The fixed names are tried first and a registered class last, so a class that shares a fixed name
// is not reached here. An unknown name gives null, not an error.
json ScenarioRunner::Member(const std::string& name) {
    engine::Engine& engine = game_->GetEngine();
    const engine::Time& time = engine.GetTime();
    if (name == "quit")
        return engine.QuitRequested();
    // A negative screen index means that no screen is active and is shown as null.
    if (name == "scene")
        return engine.ActiveScreen() < 0 ? json(nullptr) : json(engine.ActiveScreen());
    if (name == "frame")
        return game_->FramesRun();
    if (name == "time")
        return {{"game", DoubleJson(time.game)},
                {"real", DoubleJson(time.real)},
                {"sinceLevelLoad", DoubleJson(time.SinceLevelLoad())}};
    if (name == "wallclock")
        return LocalTimeText(game_->GetWallClock().Now());
    if (name == "prefs")
        return Prefs();
    if (name == "log")
        return engine.GetLog().Lines();
    if (name == "pending")
        return Pending();
    if (name == "services") {
        json services = json::object();
        // Each record function is called at this moment, so the result is the service's state now
        // and not at registration.
        for (const auto& [key, record] : serviceRecords_)
            services[key] = record();
        return services;
    }
    if (name == "objects") {
        json objects = json::array();
        // Roots already marked for destruction are left out, though the world still lists them.
        for (const auto& root : engine.GetWorld().Roots())
            if (!root->IsBeingDestroyed())
                objects.push_back(DumpObject(*root));
        return objects;
    }
    if (const engine::ClassInfo* info = game_->GetRegistry().Find(name))
        return DumpClass(*info);
    return nullptr;
}

json ScenarioRunner::Dump() {
    json state = json::object();
    for (const char* name :
         {"quit", "scene", "frame", "time", "wallclock", "prefs", "log", "pending", "services", "objects"})
        state[name] = Member(name);
    // Classes whose dump is null get no member at all, whereas Member returns null for them.
    for (const auto& info : game_->GetRegistry().Classes()) {
        json member = DumpClass(*info);
        if (!member.is_null())
            state[info->name] = std::move(member);
    }
    return state;
}

// The first part picks the top-level member and Navigate goes on from part 1: for time.game,
// Member builds time and the walk then looks up game.
json ScenarioRunner::ValueAt(const std::string& path) {
    std::vector<std::string> parts = SplitPath(path);
    return Navigate(Member(parts[0]), parts, 1);
}

int ScenarioRunner::Run(std::istream& script) {
    std::vector<Line> lines;
    try {
        std::string text;
        int number = 0;
        bool launchedBefore = false;
        while (std::getline(script, text)) {
            ++number;
            // The reader only views text, which the next getline overwrites, so a step must copy
            // what it keeps from the line.
            LineReader reader(text, number);
            if (reader.AtEnd())
                continue;
            std::string name = reader.Word("command");
            auto it = commands_.find(name);
            if (it == commands_.end())
                reader.Fail("unknown command '" + name + "'");
            // This follows the order of lines in the script, not the state of the game. The flag
            // is raised only after a launching line has been read, so that line cannot satisfy its
            // own needsApp.
            if (it->second.needsApp && !launchedBefore)
                reader.Fail("'" + name + "' needs a running app: start or load first");
            ScenarioStep step = it->second.read(reader, *this);
            // Words left over after the command has read its part fail the line here, so readers
            // need not check for them.
            reader.End();
            launchedBefore = launchedBefore || it->second.launches;
            lines.push_back({number, std::move(step)});
        }
    } catch (const ScriptError& e) {
        *options_.err << e.what() << '\n';
        // No step has run yet: a mistake on the last line stops the script before its first
        // command.
        return 2;
    }
    try {
        for (auto& line : lines)
            line.step(*this);
    } catch (const ScenarioFailure& f) {
        *options_.err << f.line << '\n';
        return 1;
    } catch (const config::LayoutError& e) {
        // A screen whose layout cannot be read, at a launch or at its load: the game cannot go on.
        *options_.err << e.what() << '\n';
        return 1;
    } catch (const ScriptError& e) {
        *options_.err << e.what() << '\n';
        // A step can also find its script text unreadable while it runs; that still counts as exit
        // code 2.
        return 2;
    }
    return 0;
}

} // namespace app
