/*
 * Logs at once, but posts the failed dependency check to the engine, so the callback does not run
 * inside CheckDependencies.
 */
#include "platform/NullAnalytics.h"

#include <utility>

#include "engine/Engine.h"

namespace platform {

namespace {
constexpr const char* kPrefix = "Analytics: no analytics service on this platform; ";
}

void NullAnalytics::CheckDependencies(Checked done) {
    engine_.GetLog().Write(std::string(kPrefix) + "the dependency check fails");
    engine_.PostServiceAnswer(
        [done = std::move(done)] { done(DependencyStatus::Failure("UnavailableOther")); });
}

// The parameters are ignored; only the event's name reaches the log.
void NullAnalytics::LogEvent(const std::string& name, const Params&) {
    engine_.GetLog().Write(std::string(kPrefix) + "the event \"" + name + "\" is dropped");
}

} // namespace platform
