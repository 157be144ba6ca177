#pragma once
// The attribution service of a build or a run that has none: no deep link ever arrives; start-up and the
// service's logger each write one line to the engine's log.
#include "platform/Attribution.h"

namespace engine {
class Engine;
}

namespace platform {

class NullAttribution : public Attribution {
public:
    explicit NullAttribution(engine::Engine& engine) : engine_(engine) {}

    void SetDebugLogging(bool) override {}
    void Init(const std::string&, const std::string&) override {}
    void SubscribeDeepLink(std::function<void(const DeepLinkEvent&)>) override {}
    void Start() override;
    void Log(const std::string& tag, const std::string& text) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
