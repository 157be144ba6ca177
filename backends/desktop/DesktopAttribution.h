#pragma once
// Deep links on a desktop: the link the game was started with (a tessarin:// URL or --deep-link VALUE)
// and the links later launches hand over through the link socket. Each arrives as a found, direct link;
// a desktop has no install referrer, so no link is ever deferred. A malformed link is one line in the log
// (the launch link's as the provider is made) and no event. The service's logger writes to the engine's log
// as "Attribution: TAG: text".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/DeepLinkUrl.h"
#include "backends/desktop/LinkSocket.h"
#include "platform/Attribution.h"

namespace engine {
class Engine;
}

namespace desktop {

class DesktopAttribution : public platform::Attribution {
public:
    // launch: what the command line gave, if anything. listener: the socket this game listens on, or
    // null; polled in every frame's first phase. The provider must outlive the engine's frames.
    DesktopAttribution(engine::Engine& engine, std::optional<LaunchLink> launch,
                       std::unique_ptr<LinkListener> listener);

    void SetDebugLogging(bool enabled) override { debug_ = enabled; }
    // The ids name the app to a remote attribution service; a desktop's links come from its own
    // launches, so there is nothing to register them with.
    void Init(const std::string&, const std::string&) override {}
    void SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) override;
    // Delivers the launch link, then every link handed over before the start, in the order they came.
    void Start() override;
    void Log(const std::string& tag, const std::string& text) override;

    // Called on the main thread when another launch has handed over a link (the window comes forward).
    std::function<void()> onHandOff;

private:
    void Take(const LaunchLink& link);
    void Deliver(const std::string& value);

    engine::Engine& engine_;
    std::optional<LaunchLink> launch_;
    std::unique_ptr<LinkListener> listener_;
    LinkListener::OnLink onLink_;
    std::function<void(const std::string&)> logLine_;
    std::function<void(const platform::DeepLinkEvent&)> handler_;
    std::vector<std::string> early_; // handed over before Start
    bool started_ = false, debug_ = false;
};

} // namespace desktop
