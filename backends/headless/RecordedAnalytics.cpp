/*
 * Counts dependency checks and stores logged events, posting the scripted result of a check
 * through the engine instead of calling back inside the request.
 */
#include "backends/headless/RecordedAnalytics.h"

#include <utility>

#include "engine/Engine.h"

namespace headless {

void RecordedAnalytics::CheckDependencies(Checked done) {
    ++checksAsked_;
    // Fixed when asked, so a later SetChecksSucceed leaves this pending answer alone.
    platform::DependencyStatus status = checksSucceed_ ? platform::DependencyStatus::Available()
                                                       : platform::DependencyStatus::Failure(FailureName);
    engine_.PostServiceAnswer([done = std::move(done), status = std::move(status)] { done(status); });
}

void RecordedAnalytics::LogEvent(const std::string& name, const Params& params) {
    events_.push_back({name, params});
}

} // namespace headless
