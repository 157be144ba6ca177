#pragma once
// The attribution service of a scripted run: the script's deep links reach the subscriber as outside
// events of the next frame (held until the service is started, as the real one holds them), and every
// line written through the service's own logger is recorded, in order.
#include <functional>
#include <string>
#include <vector>

#include "platform/Attribution.h"

namespace engine {
class Engine;
}

namespace headless {

struct AttributionLine {
    std::string tag;
    std::string text;
};

class ScriptedAttribution : public platform::Attribution {
public:
    explicit ScriptedAttribution(engine::Engine& engine) : engine_(engine) {}

    void SetDebugLogging(bool) override {}
    void Init(const std::string&, const std::string&) override {}
    void SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) override;
    void Start() override;
    void Log(const std::string& tag, const std::string& text) override { lines_.push_back({tag, text}); }

    // A deep link as the script gives it: delivered in the next frame, or after the start.
    void Deliver(platform::DeepLinkEvent event);

    const std::vector<AttributionLine>& Lines() const { return lines_; }

private:
    void Post(platform::DeepLinkEvent event);

    engine::Engine& engine_;
    std::function<void(const platform::DeepLinkEvent&)> handler_;
    bool started_ = false;
    std::vector<platform::DeepLinkEvent> held_;
    std::vector<AttributionLine> lines_;
};

} // namespace headless
