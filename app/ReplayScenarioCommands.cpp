/*
 * Turns the lines of a recorded session into scenario steps that hand answers and input to the
 * headless game at the point where the script stands. Each reader checks its words while the
 * script is being read and returns a closure. The closure acts later, when the runner reaches it,
 * so it carries copies of the numbers, texts and line it needs. An answer step goes through Given,
 * which ends the run if nothing was waiting, while pointer and key steps queue events on the
 * engine's input.
 */
#include "app/ReplayScenarioCommands.h"

#include <map>
#include <string>

#include "app/ScenarioRunner.h"
#include "backends/headless/ScriptedAds.h"
#include "backends/headless/ScriptedHttp.h"
#include "engine/Input.h"

namespace app {

namespace {

using Shown = headless::ScriptedAds::Shown;

// The single word recorded is required, so the line reads as `answers recorded`. Its step sets
// heldForScript on the ads script and the http script together.
ScenarioStep ReadAnswersRecorded(LineReader& r, ScenarioRunner&) {
    const std::string how = r.Word("recorded");
    if (how != "recorded")
        r.Fail("answers takes the word recorded");
    return [](ScenarioRunner& s) {
        s.Game().AdScript().heldForScript = true;
        s.Game().HttpScript().heldForScript = true;
    };
}

// An answer that finds no request waiting for it means the replay has left the recorded session.
void Given(bool answered, int line, const std::string& what) {
    // The failure is a ScenarioFailure, not a ScriptError: the script was readable, but the game
    // did not ask for what the line answers, so the run ends with exit code 1.
    if (!answered)
        throw ScenarioFailure{"answer failed at line " + std::to_string(line) + ": no " + what +
                              " is waiting for an answer"};
}

// True for the yes word and false for the no word; any other word, case included, fails the line.
// With "down" and "up", `down` gives true and `Down` is refused.
bool Choice(LineReader& r, const char* what, const char* yes, const char* no) {
    const std::string word = r.Word(what);
    if (word != yes && word != no)
        r.Fail(std::string(what) + " is " + yes + " or " + no + ", not '" + word + "'");
    return word == yes;
}

// Reads number, status and body in that order: `answer http 3 200 "ok"` answers request 3 with
// status 200 and the text ok. The body is needed even when the status is 0.
ScenarioStep ReadHttpAnswer(LineReader& r) {
    const long long number = r.Integer("request number");
    // The step casts the number to size_t, where -1 would turn into a huge request number.
    if (number < 0)
        r.Fail("a request number cannot be negative");
    const long long status = r.Integer("status");
    if (status != 0 && (status < 100 || status > 599))
        r.Fail("an http status is 0 (no connection) or from 100 to 599");
    const nlohmann::json body = r.Value("body");
    // Value accepts any JSON, so a bare 5 or an object parses; a JSON body has to be written as a
    // quoted string with its inner quotes escaped.
    if (!body.is_string())
        r.Fail("the http body is a quoted string");
    // The line number is copied now because the reader no longer exists when the step runs.
    const int line = r.Line();
    return [number, status, text = body.get<std::string>(), line](ScenarioRunner& s) {
        headless::ScriptedHttp* http = s.Game().GetScriptedHttp();
        // A game without a scripted client fails in the same way as a request number that has
        // nothing waiting.
        Given(http && http->Answer(static_cast<size_t>(number), static_cast<int>(status), text), line,
              "http request " + std::to_string(number));
    };
}

ScenarioStep ReadAdsAnswer(LineReader& r) {
    const std::string what = r.Word("init, banner, video or shown");
    const int line = r.Line();
    // The scripted ads are looked up when the step runs, not while the script is read, since a
    // launch earlier in the script comes in between.
    auto ads = [](ScenarioRunner& s) { return s.Game().GetScriptedAds(); };
    if (what == "init")
        return
            [ads, line](ScenarioRunner& s) { Given(ads(s) && ads(s)->AnswerInit(), line, "ads start-up"); };
    if (what == "banner") {
        const bool loads = Choice(r, "a banner's answer", "loaded", "failed");
        return [ads, loads, line](ScenarioRunner& s) {
            Given(ads(s) && ads(s)->AnswerBanner(loads), line, "banner load");
        };
    }
    if (what == "video") {
        const bool fills = Choice(r, "a video load's answer", "filled", "nofill");
        return [ads, fills, line](ScenarioRunner& s) {
            Given(ads(s) && ads(s)->AnswerVideoLoad(fills), line, "video load");
        };
    }
    if (what == "shown") {
        const std::string outcome = r.Word("reward, closed or failed");
        // The three outcomes are more than Choice can tell apart, so a table maps each word to its
        // Shown value.
        static const std::map<std::string, Shown> outcomes = {
            {"reward", Shown::Reward}, {"closed", Shown::Closed}, {"failed", Shown::Failed}};
        auto it = outcomes.find(outcome);
        if (it == outcomes.end())
            r.Fail("a shown video's answer is reward, closed or failed, not '" + outcome + "'");
        return [ads, shown = it->second, line](ScenarioRunner& s) {
            Given(ads(s) && ads(s)->AnswerShown(shown), line, "shown video");
        };
    }
    // Fail always throws, so no return has to follow it.
    r.Fail("answer ads takes init, banner, video or shown, not '" + what + "'");
}

ScenarioStep ReadAnswer(LineReader& r, ScenarioRunner&) {
    const std::string service = r.Word("service");
    if (service == "http")
        return ReadHttpAnswer(r);
    if (service == "ads")
        return ReadAdsAnswer(r);
    r.Fail("answer takes the service http or ads, not '" + service + "'");
}

// Reads `pointer down 0 120 300` as kind, id, x and y. Down and up are separate events, so a press
// lasts for as many frames as the script puts between them.
ScenarioStep ReadPointer(LineReader& r, ScenarioRunner&) {
    using Kind = engine::Input::PointerEvent::Kind;
    const Kind kind = Choice(r, "a pointer event", "down", "up") ? Kind::Down : Kind::Up;
    const long long id = r.Integer("pointer id");
    if (id < 0 || id > 255)
        r.Fail("a pointer id is from 0 to 255");
    // The two declarators are evaluated from left to right, so the first number on the line is x.
    const double x = r.Number("x"), y = r.Number("y");
    return [=](ScenarioRunner& s) {
        s.GetEngine().GetInput().QueuePointer(kind, static_cast<int>(id), static_cast<float>(x),
                                              static_cast<float>(y));
    };
}

// The state comes before the key, as in `keyevent down Left`.
ScenarioStep ReadKeyEvent(LineReader& r, ScenarioRunner&) {
    const bool down = Choice(r, "a key event", "down", "up");
    const engine::Key key = KeyNamed(r);
    return [key, down](ScenarioRunner& s) { s.GetEngine().GetInput().QueueKey(key, down); };
}

} // namespace

// In each entry the first flag is needsApp and the second launches. Only `answers` may stand
// before the first start or load; the other three act on a running game and are refused there.
void AddReplayScenarioCommands(ScenarioRunner& runner) {
    runner.AddCommand("answers", {false, false, ReadAnswersRecorded});
    runner.AddCommand("answer", {true, false, ReadAnswer});
    runner.AddCommand("pointer", {true, false, ReadPointer});
    runner.AddCommand("keyevent", {true, false, ReadKeyEvent});
}

} // namespace app
