#include "app/ScenarioRunner.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <limits>
#include <regex>
#include <sstream>

#include "app/Comparison.h"
#include "app/LocalTimeText.h"
#include "app/StateDump.h"
#include "config/ScreenLoader.h"
#include "engine/Error.h"
#include "engine/FieldCodec.h"
#include "frontend/GameEntry.h"

namespace app {

using nlohmann::json;

namespace {
// An expect (or until, or call) that did not hold: exit 1 after its one line.
struct Failure {
    std::string line;
};

platform::WallClock::TimePoint LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

engine::Key KeyNamed(LineReader& r) {
    std::string name = r.Word("key name");
    static const std::map<std::string, engine::Key> keys = {{"Left", engine::Key::Left},
                                                            {"Right", engine::Key::Right},
                                                            {"A", engine::Key::A},
                                                            {"D", engine::Key::D},
                                                            {"Escape", engine::Key::Escape}};
    auto it = keys.find(name);
    if (it == keys.end())
        r.Fail("unknown key '" + name + "' (Left, Right, A, D or Escape)");
    return it->second;
}

struct Condition {
    std::string path, op, written;
    json value;
};

Condition ReadCondition(LineReader& r) {
    Condition c;
    c.path = r.Word("path");
    c.op = r.Word("operator");
    if (!IsComparison(c.op))
        r.Fail("unknown operator '" + c.op + "'");
    c.value = r.Value("value", &c.written);
    if (c.op == "matches") {
        if (!c.value.is_string())
            r.Fail("matches takes a string");
        try {
            std::regex check(c.value.get<std::string>());
        } catch (const std::regex_error&) {
            r.Fail("not a regular expression: " + c.written);
        }
    }
    return c;
}
} // namespace

ScenarioRunner::ScenarioRunner(const RunnerOptions& options)
    : options_(options), settings_(config::Settings::LoadDefaults(options.dataDir / "settings.json")),
      audio_(options.dataDir / "sfx") {
    services_.prefs = &prefs_;
    services_.wallClock = &wall_;
    wall_.Set(LocalTime(2026, 1, 1, 12, 0, 0));
    version_ = TESSARIN_VERSION;
    AddCoreCommands();
    AddScenarioExtensions(*this);
    NewSession();
}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::AddCommand(const std::string& name, ScenarioCommand command) {
    commands_[name] = std::move(command);
}

void ScenarioRunner::NewSession() {
    session_.reset();
    locale_ = std::make_unique<desktop::IcuLocale>(culture_);
    services_.locale = locale_.get();
    session_ = std::make_unique<GameSession>(SessionOptions{options_.dataDir, version_, seed_}, settings_,
                                             services_, &audio_);
    auto& log = session_->GetEngine().GetLog();
    if (options_.verbose)
        log.sink = [err = options_.err](const std::string& line) { *err << line << '\n'; };
}

void ScenarioRunner::Launch(int screen, bool profileOnly) {
    // The culture, version and seed given so far belong to this launch.
    locale_ = std::make_unique<desktop::IcuLocale>(culture_);
    services_.locale = locale_.get();
    for (auto& hook : launchHooks_)
        hook(services_);
    engine::Engine& engine = session_->GetEngine();
    engine.SetVersionName(version_);
    engine.GetRandom().InitState(seed_);
    engine.GetInput().SetScreenSize(width_, height_);
    try {
        session_->Launch(screen);
    } catch (const config::LayoutError& e) {
        throw Failure{e.what()};
    }
    if (profileOnly)
        session_->LoadProfileOnly();
    launched_ = true;
    framesRun_ = 0;
    StepFrame(dt_, dt_);
}

void ScenarioRunner::Relaunch() {
    engine::Engine& engine = session_->GetEngine();
    engine.PostPause(true);
    StepFrame(dt_, dt_);
    prefs_.Flush();
    launched_ = false;
    NewSession();
    Launch(0, false);
}

void ScenarioRunner::StepFrame(double gameDelta, double realDelta) {
    engine::Engine& engine = session_->GetEngine();
    if (!launched_ || engine.QuitRequested())
        return;
    auto& input = engine.GetInput();
    using Kind = engine::Input::PointerEvent::Kind;
    for (const auto& [id, p] : releases_)
        input.QueuePointer(Kind::Up, id, p.x, p.y);
    releases_.clear();
    for (engine::Key k : keyUps_)
        input.QueueKey(k, false);
    keyUps_.clear();
    for (size_t i = 0; i < presses_.size(); ++i) {
        input.QueuePointer(Kind::Down, static_cast<int>(i), presses_[i].x, presses_[i].y);
        releases_.emplace_back(static_cast<int>(i), presses_[i]);
    }
    presses_.clear();
    for (engine::Key k : keyDowns_) {
        input.QueueKey(k, true);
        keyUps_.push_back(k);
    }
    keyDowns_.clear();
    if (framesRun_ > 0)
        wall_.Advance(realDelta);
    try {
        engine.Frame(gameDelta, realDelta);
    } catch (const config::LayoutError& e) {
        throw Failure{e.what()};
    }
    ++framesRun_;
    if (engine.QuitRequested())
        prefs_.Flush();
}

void ScenarioRunner::Frames(long long count) {
    for (long long i = 0; i < count; ++i)
        StepFrame(dt_, dt_);
}

json ScenarioRunner::Prefs() const {
    json prefs = json::object();
    for (const auto& entry : prefs_.Entries())
        std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
    return prefs;
}

json ScenarioRunner::Pending() {
    json pending = json::array();
    session_->GetEngine().GetScheduler().ForEachPending([&](const engine::Behaviour& owner, const char* op) {
        pending.push_back(owner.Class().name + "." + op);
    });
    return pending;
}

json ScenarioRunner::Member(const std::string& name) {
    engine::Engine& engine = session_->GetEngine();
    const engine::Time& time = engine.GetTime();
    if (name == "quit")
        return engine.QuitRequested();
    if (name == "scene")
        return engine.ActiveScreen() < 0 ? json(nullptr) : json(engine.ActiveScreen());
    if (name == "frame")
        return launched_ ? framesRun_ : 0;
    if (name == "time")
        return {{"game", DoubleJson(time.game)},
                {"real", DoubleJson(time.real)},
                {"sinceLevelLoad", DoubleJson(time.SinceLevelLoad())}};
    if (name == "wallclock")
        return LocalTimeText(wall_.Now());
    if (name == "prefs")
        return Prefs();
    if (name == "log")
        return engine.GetLog().Lines();
    if (name == "pending")
        return Pending();
    if (name == "services") {
        json services = json::object();
        for (const auto& [key, record] : serviceRecords_)
            services[key] = record();
        return services;
    }
    if (name == "objects") {
        json objects = json::array();
        for (const auto& root : engine.GetWorld().Roots())
            if (!root->IsBeingDestroyed())
                objects.push_back(DumpObject(*root));
        return objects;
    }
    if (const engine::ClassInfo* info = session_->GetRegistry().Find(name))
        return DumpClass(*info);
    return nullptr;
}

json ScenarioRunner::Dump() {
    json state = json::object();
    for (const char* name :
         {"quit", "scene", "frame", "time", "wallclock", "prefs", "log", "pending", "services", "objects"})
        state[name] = Member(name);
    for (const auto& info : session_->GetRegistry().Classes()) {
        json member = DumpClass(*info);
        if (!member.is_null())
            state[info->name] = std::move(member);
    }
    return state;
}

json ScenarioRunner::ValueAt(const std::string& path) {
    std::vector<std::string> parts = SplitPath(path);
    return Navigate(Member(parts[0]), parts, 1);
}

void ScenarioRunner::AddCoreCommands() {
    auto command = [this](const std::string& name, bool needsApp, auto read) {
        commands_[name] = ScenarioCommand{needsApp, false, read};
    };
    command("screen", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        long long w = r.Integer("width"), h = r.Integer("height");
        if (w < 1 || h < 1 || w > 16384 || h > 16384)
            r.Fail("the screen size must be between 1 and 16384 pixels");
        return [w, h](ScenarioRunner& s) {
            s.width_ = static_cast<int>(w);
            s.height_ = static_cast<int>(h);
            s.GetEngine().GetInput().SetScreenSize(s.width_, s.height_);
        };
    });
    command("culture", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string name = r.Word("culture name");
        std::string canonical = desktop::IcuLocale::Canonical(name);
        if (canonical.empty())
            r.Fail("unknown culture '" + name + "'");
        return [canonical](ScenarioRunner& s) { s.culture_ = canonical; };
    });
    command("version", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string text = r.Word("version text");
        return [text](ScenarioRunner& s) {
            s.version_ = text;
            s.GetEngine().SetVersionName(text);
        };
    });
    command("seed", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        long long n = r.Integer("seed");
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            r.Fail("the seed must fit 32 bits");
        return [n](ScenarioRunner& s) {
            s.seed_ = static_cast<int32_t>(n);
            s.GetEngine().GetRandom().InitState(s.seed_);
        };
    });
    command("setting", false, [](LineReader& r, ScenarioRunner& runner) -> ScenarioStep {
        std::string key = r.Word("setting key");
        std::string text = r.Word("setting value");
        if (!runner.settings_.Has(key))
            r.Fail("unknown setting '" + key + "'");
        config::Settings probe = runner.settings_;
        try {
            probe.Set(key, text);
        } catch (const config::SettingsError& e) {
            r.Fail(e.what());
        }
        return [key, text](ScenarioRunner& s) {
            s.settings_.Set(key, text);
            Tessarin::ConfigureGame(s.settings_);
        };
    });
    command("prefs", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string key = r.Word("preference key");
        std::string type = r.Word("type (int, string, bool or delete)");
        if (type == "delete")
            return [key](ScenarioRunner& s) { s.prefs_.DeleteKey(key); };
        std::string written;
        json value = r.Value("preference value", &written);
        // Each type's value check is its field codec's.
        auto take = [&](auto type, const char* wants) {
            try {
                return engine::ValueFromJson<decltype(type)>(value);
            } catch (const engine::ValueError&) {
                r.Fail(std::string(wants) + ", not " + written);
            }
        };
        if (type == "int") {
            int32_t v = take(int32_t{}, "an int preference takes a 32-bit integer");
            return [key, v](ScenarioRunner& s) { s.prefs_.SetInt(key, v); };
        }
        if (type == "bool") {
            bool v = take(bool{}, "a bool preference takes true or false");
            return [key, v](ScenarioRunner& s) { s.prefs_.SetBool(key, v); };
        }
        if (type == "string") {
            std::string v = take(std::string{}, "a string preference takes a quoted string");
            return [key, v](ScenarioRunner& s) { s.prefs_.SetString(key, v); };
        }
        r.Fail("unknown preference type '" + type + "'");
    });
    command("clock", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string text = r.Word("date and time");
        int y, mo, d, h, mi, sec;
        char tail;
        if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6 ||
            mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60 || y < 1970)
            r.Fail("expected YYYY-MM-DDTHH:MM:SS, not '" + text + "'");
        return [=](ScenarioRunner& s) { s.wall_.Set(LocalTime(y, mo, d, h, mi, sec)); };
    });
    command("wall", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        double seconds = r.Number("seconds");
        return [seconds](ScenarioRunner& s) { s.wall_.Advance(seconds); };
    });
    commands_["start"] = {false, true, [](LineReader&, ScenarioRunner&) -> ScenarioStep {
                              return [](ScenarioRunner& s) {
                                  if (s.launched_)
                                      s.Relaunch();
                                  else
                                      s.Launch(0, false);
                              };
                          }};
    commands_["load"] = {false, true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
                             long long n = r.Integer("screen number");
                             return [n](ScenarioRunner& s) {
                                 if (!s.launched_) {
                                     s.Launch(static_cast<int>(n), true);
                                 } else {
                                     s.GetEngine().LoadScreen(static_cast<int>(n));
                                     s.StepFrame(s.dt_, s.dt_);
                                 }
                             };
                         }};
    commands_["relaunch"] = {true, true, [](LineReader&, ScenarioRunner&) -> ScenarioStep {
                                 return [](ScenarioRunner& s) { s.Relaunch(); };
                             }};
    command("frames", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        long long n = r.Integer("frame count");
        if (n < 0)
            r.Fail("the frame count cannot be negative");
        return [n](ScenarioRunner& s) { s.Frames(n); };
    });
    command("stall", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        double seconds = r.Number("seconds");
        if (seconds < 0)
            r.Fail("a stall cannot be negative");
        return [seconds](ScenarioRunner& s) { s.StepFrame(seconds, seconds); };
    });
    command("dt", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        double seconds = r.Number("frame time");
        if (seconds <= 0 || seconds > 10)
            r.Fail("the frame time must be above 0 and at most 10 seconds");
        return [seconds](ScenarioRunner& s) { s.dt_ = seconds; };
    });
    command("run", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        double seconds = r.Number("seconds");
        return [seconds](ScenarioRunner& s) {
            double start = s.GetEngine().GetTime().game;
            while (s.GetEngine().GetTime().game - start < seconds - 1e-9 && !s.GetEngine().QuitRequested())
                s.StepFrame(s.dt_, s.dt_);
        };
    });
    command("tap", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        double x = r.Number("x"), y = r.Number("y");
        return [x, y](ScenarioRunner& s) { s.QueueTap(static_cast<float>(x), static_cast<float>(y)); };
    });
    command("key", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        engine::Key key = KeyNamed(r);
        return [key](ScenarioRunner& s) { s.QueueKey(key); };
    });
    command("strike", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string side = r.Word("side");
        if (side != "left" && side != "right")
            r.Fail("strike takes left or right");
        bool right = side == "right";
        return [right](ScenarioRunner& s) {
            float quarter = static_cast<float>(s.width_) / 4;
            s.QueueTap(right ? 3 * quarter : quarter, static_cast<float>(s.height_) / 2);
        };
    });
    command("pause", true, [](LineReader&, ScenarioRunner&) -> ScenarioStep {
        return [](ScenarioRunner& s) { s.GetEngine().PostPause(true); };
    });
    command("resume", true, [](LineReader&, ScenarioRunner&) -> ScenarioStep {
        return [](ScenarioRunner& s) { s.GetEngine().PostPause(false); };
    });
    command("dump", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        std::string path = r.AtEnd() ? "" : r.Word("path");
        return [path](ScenarioRunner& s) {
            *s.options_.out << (path.empty() ? s.Dump() : s.ValueAt(path)).dump() << '\n';
        };
    });
    command("expect", false, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        Condition c = ReadCondition(r);
        int line = r.Line();
        return [c, line](ScenarioRunner& s) {
            json actual = s.ValueAt(c.path);
            if (!Compare(actual, c.op, c.value))
                throw Failure{"expect failed at line " + std::to_string(line) + ": " + c.path + " " + c.op +
                              " " + c.written + " (actual: " + actual.dump() + ")"};
        };
    });
    command("until", true, [](LineReader& r, ScenarioRunner&) -> ScenarioStep {
        Condition c = ReadCondition(r);
        double within = r.Number("seconds");
        int line = r.Line();
        return [c, within, line](ScenarioRunner& s) {
            double start = s.GetEngine().GetTime().game;
            while (!Compare(s.ValueAt(c.path), c.op, c.value)) {
                if (s.GetEngine().GetTime().game - start >= within - 1e-9 || s.GetEngine().QuitRequested())
                    throw Failure{"until failed at line " + std::to_string(line) + ": " + c.path + " " +
                                  c.op + " " + c.written + " within " + std::to_string(within) +
                                  " s (actual: " + s.ValueAt(c.path).dump() + ")"};
                s.StepFrame(s.dt_, s.dt_);
            }
        };
    });
    command("set", false, [](LineReader& r, ScenarioRunner& runner) -> ScenarioStep {
        std::string path = r.Word("path");
        json value = r.Value("value");
        std::vector<std::string> parts = SplitPath(path);
        if (!runner.session_->GetRegistry().Find(parts[0]))
            r.Fail("no class '" + parts[0] + "' to set a value in");
        int line = r.Line();
        return [parts, value, line](ScenarioRunner& s) {
            try {
                SetAtPath(*s.session_->GetRegistry().Find(parts[0]), parts, value);
            } catch (const std::runtime_error& e) {
                throw ScriptError(line, e.what());
            }
        };
    });
    command("call", true, [](LineReader& r, ScenarioRunner& runner) -> ScenarioStep {
        std::string target = r.Word("CLASS.OPERATION");
        auto dot = target.find('.');
        if (dot == std::string::npos)
            r.Fail("call takes CLASS.OPERATION, not '" + target + "'");
        std::string cls = target.substr(0, dot), opName = target.substr(dot + 1);
        const engine::ClassInfo* info = runner.session_->GetRegistry().Find(cls);
        if (!info)
            r.Fail("no class '" + cls + "'");
        const engine::OperationInfo* op = info->FindOperation(opName);
        if (!op)
            r.Fail("class '" + cls + "' has no operation '" + opName + "'");
        json args = json::array();
        while (!r.AtEnd())
            args.push_back(r.Value("argument"));
        if (args.size() != op->arity)
            r.Fail(target + " takes " + std::to_string(op->arity) + " argument(s), not " +
                   std::to_string(args.size()));
        int line = r.Line();
        return [cls, opName, args, line](ScenarioRunner& s) {
            const engine::ClassInfo* info = s.session_->GetRegistry().Find(cls);
            const engine::OperationInfo* op = info->FindOperation(opName);
            engine::Behaviour* self = nullptr;
            if (!op->isStatic) {
                if (info->instances.empty())
                    throw Failure{"call failed at line " + std::to_string(line) + ": no live " + cls};
                self = info->instances.front();
            }
            try {
                op->invoke(self, args);
            } catch (const engine::ArgumentError& e) {
                throw ScriptError(line, cls + "." + opName + ": " + e.what());
            } catch (const std::exception& e) {
                // As a button press would: the engine's error line, and the script goes on.
                s.GetEngine().GetLog().Error(cls, opName, e.what());
            }
        };
    });
}

int ScenarioRunner::Run(std::istream& script) {
    std::vector<Line> lines;
    try {
        std::string text;
        int number = 0;
        bool launchedBefore = false;
        while (std::getline(script, text)) {
            ++number;
            LineReader reader(text, number);
            if (reader.AtEnd())
                continue;
            std::string name = reader.Word("command");
            auto it = commands_.find(name);
            if (it == commands_.end())
                reader.Fail("unknown command '" + name + "'");
            if (it->second.needsApp && !launchedBefore)
                reader.Fail("'" + name + "' needs a running app: start or load first");
            ScenarioStep step = it->second.read(reader, *this);
            reader.End();
            launchedBefore = launchedBefore || it->second.launches;
            lines.push_back({number, std::move(step)});
        }
    } catch (const ScriptError& e) {
        *options_.err << e.what() << '\n';
        return 2;
    }
    try {
        for (auto& line : lines)
            line.step(*this);
    } catch (const Failure& f) {
        *options_.err << f.line << '\n';
        return 1;
    } catch (const ScriptError& e) {
        *options_.err << e.what() << '\n';
        return 2;
    }
    return 0;
}

} // namespace app
