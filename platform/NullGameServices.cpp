/*
 * Turns each request into a log line; sign-in and both kinds of report go through Fail, which also
 * posts the answer false to the engine.
 */
#include "platform/NullGameServices.h"

#include <string>
#include <utility>

#include "engine/Engine.h"

namespace platform {

namespace {
constexpr const char* kPrefix = "GameServices: no game-services client on this platform; ";
}

void NullGameServices::Activate() {
    engine_.GetLog().Write(std::string(kPrefix) + "game services are off");
}

// The text in what lands mid-sentence, so it must read well before " fails", as "sign-in" does.
void NullGameServices::Fail(const char* what, Answer answer) {
    engine_.GetLog().Write(std::string(kPrefix) + what + " fails");
    // A caller may pass no answer. Calling an empty std::function throws, so nothing is posted
    // then.
    if (answer)
        engine_.PostServiceAnswer([answer = std::move(answer)] { answer(false); });
}

void NullGameServices::SignIn(Answer answer) {
    Fail("sign-in", std::move(answer));
}

void NullGameServices::ReportProgress(const std::string&, double, Answer answer) {
    Fail("an achievement report", std::move(answer));
}

void NullGameServices::ReportScore(const std::string&, int64_t, Answer answer) {
    Fail("a score report", std::move(answer));
}

void NullGameServices::ShowAchievementsUI() {
    engine_.GetLog().Write(std::string(kPrefix) + "no achievements screen");
}

void NullGameServices::ShowLeaderboardsUI() {
    engine_.GetLog().Write(std::string(kPrefix) + "no leaderboards screen");
}

} // namespace platform
