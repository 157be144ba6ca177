// The format's own commands, one small reader each: a reader checks its line before anything runs and
// returns the step that does it.
#include <cstdio>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/Comparison.h"
#include "app/LocalTimeText.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/Error.h"
#include "engine/FieldCodec.h"

namespace app {

// Tries each key up to Count, so a key added to the enum is found by its KeyName without a change
// here; the names listed in the message are fixed text. No value is returned after Fail, so this
// relies on Fail not coming back.
engine::Key KeyNamed(LineReader& r) {
    std::string name = r.Word("key name");
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k)
        if (name == engine::KeyName(static_cast<engine::Key>(k)))
            return static_cast<engine::Key>(k);
    r.Fail("unknown key '" + name + "' (Left, Right, A, D or Escape)");
}

namespace {

using nlohmann::json;

// written keeps the value as the script spelled it, for the failure messages; value is what gets
// compared.
struct Condition {
    std::string path, op, written;
    json value;
};

// Shared by expect and until, so both refuse the same mistakes before the script starts.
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
            // Compiled only to find out whether it is valid; Compare builds the expression again
            // for each comparison.
            std::regex check(c.value.get<std::string>());
        } catch (const std::regex_error&) {
            r.Fail("not a regular expression: " + c.written);
        }
    }
    return c;
}

// Gives the game's set frame time for both arguments, so the step follows whatever the dt command
// last chose.
void StepOneFrame(HeadlessGame& game) {
    game.StepFrame(game.GetFrameTime(), game.GetFrameTime());
}

// The step runs after this reader has returned, so it holds copies of the numbers, never
// references. The range is checked on the 64-bit values, which makes the later narrowing to int
// exact.
ScenarioStep ReadScreen(LineReader& r, ScenarioRunner&) {
    long long w = r.Integer("width"), h = r.Integer("height");
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        r.Fail("the screen size must be between 1 and 16384 pixels");
    return [w, h](ScenarioRunner& s) { s.Game().SetScreenSize(static_cast<int>(w), static_cast<int>(h)); };
}

// The canonical name is worked out once while reading, and an empty one means that the culture is
// not known. The step passes on that form, not the script's spelling.
ScenarioStep ReadCulture(LineReader& r, ScenarioRunner&) {
    std::string name = r.Word("culture name");
    std::string canonical = desktop::IcuLocale::Canonical(name);
    if (canonical.empty())
        r.Fail("unknown culture '" + name + "'");
    return [canonical](ScenarioRunner& s) { s.Game().SetCulture(canonical); };
}

ScenarioStep ReadVersion(LineReader& r, ScenarioRunner&) {
    std::string text = r.Word("version text");
    return [text](ScenarioRunner& s) { s.Game().SetVersion(text); };
}

// Read as 64 bits so that a number too large can be seen: -2147483648 is accepted and 2147483648
// is refused instead of wrapping.
ScenarioStep ReadSeed(LineReader& r, ScenarioRunner&) {
    long long n = r.Integer("seed");
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        r.Fail("the seed must fit 32 bits");
    return [n](ScenarioRunner& s) { s.Game().SetSeed(static_cast<int32_t>(n)); };
}

ScenarioStep ReadSetting(LineReader& r, ScenarioRunner& runner) {
    std::string key = r.Word("setting key");
    std::string text = r.Word("setting value");
    if (!runner.Game().GetSettings().Has(key))
        r.Fail("unknown setting '" + key + "'");
    // The value is tried on a copy of the settings, so a bad one is reported on its line while the
    // game's settings stay as they are until the step runs.
    config::Settings probe = runner.Game().GetSettings();
    try {
        probe.Set(key, text);
    } catch (const config::SettingsError& e) {
        r.Fail(e.what());
    }
    return [key, text](ScenarioRunner& s) { s.Game().SetSetting(key, text); };
}

// delete returns before a value is read, since it takes none. The other types read one value and
// check it now, so the step cannot fail on its type.
ScenarioStep ReadPrefs(LineReader& r, ScenarioRunner&) {
    std::string key = r.Word("preference key");
    std::string type = r.Word("type (int, string, bool or delete)");
    if (type == "delete")
        return [key](ScenarioRunner& s) { s.Game().GetPrefs().DeleteKey(key); };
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
        // The empty int32_t only tells take which type to decode to; its value is not used.
        int32_t v = take(int32_t{}, "an int preference takes a 32-bit integer");
        return [key, v](ScenarioRunner& s) { s.Game().GetPrefs().SetInt(key, v); };
    }
    if (type == "bool") {
        bool v = take(bool{}, "a bool preference takes true or false");
        return [key, v](ScenarioRunner& s) { s.Game().GetPrefs().SetBool(key, v); };
    }
    if (type == "string") {
        std::string v = take(std::string{}, "a string preference takes a quoted string");
        return [key, v](ScenarioRunner& s) { s.Game().GetPrefs().SetString(key, v); };
    }
    r.Fail("unknown preference type '" + type + "'");
}

ScenarioStep ReadClock(LineReader& r, ScenarioRunner&) {
    std::string text = r.Word("date and time");
    int y, mo, d, h, mi, sec;
    char tail;
    // The seventh field catches anything after the seconds: a trailing Z makes the count 7 and the
    // line is refused. The count is tested first, so the numbers are looked at only when all six
    // were read. Second 60 is let through.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6 ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60 || y < 1970)
        r.Fail("expected YYYY-MM-DDTHH:MM:SS, not '" + text + "'");
    return [=](ScenarioRunner& s) { s.Game().GetWallClock().Set(LocalTimePoint(y, mo, d, h, mi, sec)); };
}

// Moves the wall clock alone; no frame is stepped by this command.
ScenarioStep ReadWall(LineReader& r, ScenarioRunner&) {
    double seconds = r.Number("seconds");
    return [seconds](ScenarioRunner& s) { s.Game().GetWallClock().Advance(seconds); };
}

// The first start launches on screen 0, and a later one relaunches, so a script can use the same
// word in both cases.
ScenarioStep ReadStart(LineReader&, ScenarioRunner&) {
    return [](ScenarioRunner& s) {
        if (s.Game().Launched())
            s.Game().Relaunch();
        else
            s.Game().Launch(0, false);
    };
}

ScenarioStep ReadLoad(LineReader& r, ScenarioRunner&) {
    long long n = r.Integer("screen number");
    return [n](ScenarioRunner& s) {
        HeadlessGame& game = s.Game();
        // Without a running game the launch itself opens the wanted screen. In a running one the
        // screen is loaded and one frame stepped, so the next script line sees the state after
        // that frame.
        if (!game.Launched()) {
            game.Launch(static_cast<int>(n), true);
        } else {
            game.GetEngine().LoadScreen(static_cast<int>(n));
            StepOneFrame(game);
        }
    };
}

ScenarioStep ReadRelaunch(LineReader&, ScenarioRunner&) {
    return [](ScenarioRunner& s) { s.Game().Relaunch(); };
}

// Zero is allowed and asks for no frames.
ScenarioStep ReadFrames(LineReader& r, ScenarioRunner&) {
    long long n = r.Integer("frame count");
    if (n < 0)
        r.Fail("the frame count cannot be negative");
    return [n](ScenarioRunner& s) { s.Game().Frames(n); };
}

// One single frame of the whole length: a stall of 2 is one step of 2 seconds, where run is given
// a time to cover instead.
ScenarioStep ReadStall(LineReader& r, ScenarioRunner&) {
    double seconds = r.Number("seconds");
    if (seconds < 0)
        r.Fail("a stall cannot be negative");
    return [seconds](ScenarioRunner& s) { s.Game().StepFrame(seconds, seconds); };
}

// Zero is refused because frames without length would not bring the game's time forward, and until
// counts on that time to reach its limit.
ScenarioStep ReadFrameTime(LineReader& r, ScenarioRunner&) {
    double seconds = r.Number("frame time");
    if (seconds <= 0 || seconds > 10)
        r.Fail("the frame time must be above 0 and at most 10 seconds");
    return [seconds](ScenarioRunner& s) { s.Game().SetFrameTime(seconds); };
}

ScenarioStep ReadRun(LineReader& r, ScenarioRunner&) {
    double seconds = r.Number("seconds");
    return [seconds](ScenarioRunner& s) { s.Game().RunFor(seconds); };
}

ScenarioStep ReadTap(LineReader& r, ScenarioRunner&) {
    double x = r.Number("x"), y = r.Number("y");
    return [x, y](ScenarioRunner& s) { s.Game().Tap(static_cast<float>(x), static_cast<float>(y)); };
}

ScenarioStep ReadKey(LineReader& r, ScenarioRunner&) {
    engine::Key key = KeyNamed(r);
    return [key](ScenarioRunner& s) { s.Game().Key(key); };
}

// The side is settled while reading, so the step carries just a flag that is true for right.
ScenarioStep ReadStrike(LineReader& r, ScenarioRunner&) {
    std::string side = r.Word("side");
    if (side != "left" && side != "right")
        r.Fail("strike takes left or right");
    bool right = side == "right";
    return [right](ScenarioRunner& s) { s.Game().Strike(right); };
}

// Pause and resume post the same message to the engine with opposite flags.
ScenarioStep ReadPause(LineReader&, ScenarioRunner&) {
    return [](ScenarioRunner& s) { s.GetEngine().PostPause(true); };
}

ScenarioStep ReadResume(LineReader&, ScenarioRunner&) {
    return [](ScenarioRunner& s) { s.GetEngine().PostPause(false); };
}

// The path is optional: without one the whole state is written, with one just the value there.
// Either way it is one line of JSON.
ScenarioStep ReadDump(LineReader& r, ScenarioRunner&) {
    std::string path = r.AtEnd() ? "" : r.Word("path");
    return
        [path](ScenarioRunner& s) { s.Out() << (path.empty() ? s.Dump() : s.ValueAt(path)).dump() << '\n'; };
}

// The line number is copied into the step, because the line reader is not there any more when the
// failure message is made.
ScenarioStep ReadExpect(LineReader& r, ScenarioRunner&) {
    Condition c = ReadCondition(r);
    int line = r.Line();
    return [c, line](ScenarioRunner& s) {
        json actual = s.ValueAt(c.path);
        if (!Compare(actual, c.op, c.value))
            throw ScenarioFailure{"expect failed at line " + std::to_string(line) + ": " + c.path + " " +
                                  c.op + " " + c.written + " (actual: " + actual.dump() + ")"};
    };
}

ScenarioStep ReadUntil(LineReader& r, ScenarioRunner&) {
    Condition c = ReadCondition(r);
    double within = r.Number("seconds");
    int line = r.Line();
    return [c, within, line](ScenarioRunner& s) {
        engine::Engine& engine = s.GetEngine();
        double start = engine.GetTime().game;
        // The condition is tested before the first frame, so one that already holds steps nothing.
        // It is also tested before the time limit, so a condition that comes true on the last
        // allowed frame still passes.
        while (!Compare(s.ValueAt(c.path), c.op, c.value)) {
            // The small slack absorbs rounding in the summed time: ten frames of 0.1 from zero add
            // up to 0.9999999999999999, which must count as 1 second and not earn an eleventh
            // frame. A quit request ends the wait as a failure too.
            if (engine.GetTime().game - start >= within - 1e-9 || engine.QuitRequested())
                throw ScenarioFailure{"until failed at line " + std::to_string(line) + ": " + c.path + " " +
                                      c.op + " " + c.written + " within " + std::to_string(within) +
                                      " s (actual: " + s.ValueAt(c.path).dump() + ")"};
            StepOneFrame(s.Game());
        }
    };
}

// The class is looked up now to report a wrong name early, and again in the step, where a relaunch
// may have replaced the registry. What SetAtPath refuses becomes a script error with this line's
// number.
ScenarioStep ReadSet(LineReader& r, ScenarioRunner& runner) {
    std::string path = r.Word("path");
    json value = r.Value("value");
    std::vector<std::string> parts = SplitPath(path);
    if (!runner.Game().GetRegistry().Find(parts[0]))
        r.Fail("no class '" + parts[0] + "' to set a value in");
    int line = r.Line();
    return [parts, value, line](ScenarioRunner& s) {
        try {
            SetAtPath(*s.Game().GetRegistry().Find(parts[0]), parts, value);
        } catch (const std::runtime_error& e) {
            throw ScriptError(line, e.what());
        }
    };
}

ScenarioStep ReadCall(LineReader& r, ScenarioRunner& runner) {
    std::string target = r.Word("CLASS.OPERATION");
    // Split at the first dot, so the operation is everything after it: A.B.C means operation B.C
    // of class A.
    auto dot = target.find('.');
    if (dot == std::string::npos)
        r.Fail("call takes CLASS.OPERATION, not '" + target + "'");
    std::string cls = target.substr(0, dot), opName = target.substr(dot + 1);
    const engine::ClassInfo* info = runner.Game().GetRegistry().Find(cls);
    if (!info)
        r.Fail("no class '" + cls + "'");
    const engine::OperationInfo* op = info->FindOperation(opName);
    if (!op)
        r.Fail("class '" + cls + "' has no operation '" + opName + "'");
    json args = json::array();
    while (!r.AtEnd())
        args.push_back(r.Value("argument"));
    // The count is checked here, before anything runs; whether each argument fits is found out by
    // the call itself.
    if (args.size() != op->arity)
        r.Fail(target + " takes " + std::to_string(op->arity) + " argument(s), not " +
               std::to_string(args.size()));
    int line = r.Line();
    return [cls, opName, args, line](ScenarioRunner& s) {
        // Looked up again: a relaunch since the script was read made a new registry.
        const engine::ClassInfo* info = s.Game().GetRegistry().Find(cls);
        const engine::OperationInfo* op = info->FindOperation(opName);
        engine::Behaviour* self = nullptr;
        // A static operation is invoked with a null object. Any other goes to the first live
        // instance, and having none is a scenario failure, since it depends on the game's state
        // and not on how the line is written.
        if (!op->isStatic) {
            if (info->instances.empty())
                throw ScenarioFailure{"call failed at line " + std::to_string(line) + ": no live " + cls};
            self = info->instances.front();
        }
        // An argument that does not fit is the script's mistake and stops it with the line number,
        // so it is caught apart from the errors of the operation itself.
        try {
            op->invoke(self, args);
        } catch (const engine::ArgumentError& e) {
            throw ScriptError(line, cls + "." + opName + ": " + e.what());
        } catch (const std::exception& e) {
            // As a button press would: the engine's error line, and the script goes on.
            s.GetEngine().GetLog().Error(cls, opName, e.what());
        }
    };
}

// read is a plain function pointer, which lets the whole table be a compile-time constant.
struct CoreCommand {
    const char* name;
    bool needsApp;
    bool launches;
    ScenarioStep (*read)(LineReader&, ScenarioRunner&);
};

// The first flag marks commands that need a launched game, the second those that launch one. load
// does not need one because its step can launch by itself, while relaunch both needs and launches.
// The set-up commands have neither, so they can stand before start.
constexpr CoreCommand kCoreCommands[] = {
    {"screen", false, false, ReadScreen},   {"culture", false, false, ReadCulture},
    {"version", false, false, ReadVersion}, {"seed", false, false, ReadSeed},
    {"setting", false, false, ReadSetting}, {"prefs", false, false, ReadPrefs},
    {"clock", false, false, ReadClock},     {"wall", false, false, ReadWall},
    {"start", false, true, ReadStart},      {"load", false, true, ReadLoad},
    {"relaunch", true, true, ReadRelaunch}, {"frames", true, false, ReadFrames},
    {"stall", true, false, ReadStall},      {"dt", false, false, ReadFrameTime},
    {"run", true, false, ReadRun},          {"tap", true, false, ReadTap},
    {"key", true, false, ReadKey},          {"strike", true, false, ReadStrike},
    {"pause", true, false, ReadPause},      {"resume", true, false, ReadResume},
    {"dump", false, false, ReadDump},       {"expect", false, false, ReadExpect},
    {"until", true, false, ReadUntil},      {"set", false, false, ReadSet},
    {"call", true, false, ReadCall},
};

} // namespace

// Hands each row to the runner; a new command needs just a reader and a row in the table.
void AddCoreScenarioCommands(ScenarioRunner& runner) {
    for (const CoreCommand& command : kCoreCommands)
        runner.AddCommand(command.name, {command.needsApp, command.launches, command.read});
}

} // namespace app
