#pragma once
// The scripted analytics service: the dependency check answers as the script says, in the next frame,
// and every logged event is recorded.
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace engine {
class Engine;
}

namespace headless {

class RecordedAnalytics : public platform::Analytics {
public:
    struct Event {
        std::string name;
        Params params;
    };
    // The failure a scripted check reports.
    static constexpr const char* FailureName = "UnavailableOther";

    explicit RecordedAnalytics(engine::Engine& engine) : engine_(engine) {}

    // The answer to checks asked from now on.
    void SetChecksSucceed(bool succeed) { checksSucceed_ = succeed; }

    void CheckDependencies(Checked done) override;
    void LogEvent(const std::string& name, const Params& params) override;

    int ChecksAsked() const { return checksAsked_; }
    const std::vector<Event>& Events() const { return events_; }

private:
    engine::Engine& engine_;
    bool checksSucceed_ = true;
    int checksAsked_ = 0;
    std::vector<Event> events_;
};

} // namespace headless
