#pragma once
// The analytics service where the platform offers none: the dependency check fails, on the main thread
// in a later frame, and events are dropped; each call writes one line to the log.
#include "platform/Analytics.h"

namespace engine {
class Engine;
}

namespace platform {

class NullAnalytics : public Analytics {
public:
    explicit NullAnalytics(engine::Engine& engine) : engine_(engine) {}

    void CheckDependencies(Checked done) override;
    void LogEvent(const std::string& name, const Params& params) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
