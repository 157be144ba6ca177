/*
 * Feeds deep links from the command line and from later launches to the game's handler. The
 * constructor reports a bad launch link and starts polling the listener; Take receives what it
 * hears, and Deliver posts each good value to the engine as an event. started_ divides the two
 * phases: until Start, links from other launches collect in early_.
 */
#include "backends/desktop/DesktopAttribution.h"

#include "engine/Engine.h"

namespace desktop {

// onLink_ and logLine_ are built once here and handed to the listener on each poll.
DesktopAttribution::DesktopAttribution(engine::Engine& engine, std::optional<LaunchLink> launch,
                                       std::unique_ptr<LinkListener> listener)
    : engine_(engine), launch_(std::move(launch)), listener_(std::move(listener)),
      onLink_([this](const LaunchLink& link) { Take(link); }),
      logLine_([this](const std::string& line) { engine_.GetLog().Write(line); }) {
    // Said at once, whether or not the game ever starts the service.
    if (launch_ && !launch_->Ok())
        engine_.GetLog().Write("Attribution: refused the link the game was started with: it " +
                               launch_->problem + "; no deep link is delivered");
    if (listener_ && listener_->GetState() == LinkListener::State::Listening)
        engine_.AddPoller([this] { listener_->Poll(onLink_, logLine_); });
    else if (listener_ && listener_->GetState() == LinkListener::State::AnotherGame)
        engine_.GetLog().Write("Attribution: links from later launches go to the game started first (" +
                               listener_->Problem() + ")");
    else if (listener_)
        engine_.GetLog().Write("Attribution: no later launch can hand this game a link: " +
                               listener_->Problem());
}

void DesktopAttribution::SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) {
    handler_ = std::move(handler);
}

void DesktopAttribution::Start() {
    // A second call does nothing, so the launch link is not delivered twice.
    if (started_)
        return;
    started_ = true;
    if (launch_ && launch_->Ok())
        Deliver(launch_->value);
    for (const std::string& value : early_)
        Deliver(value);
    early_.clear();
}

void DesktopAttribution::Log(const std::string& tag, const std::string& text) {
    engine_.GetLog().Write("Attribution: " + tag + ": " + text);
}

// The log lines tell what became of the link but do not quote its value.
void DesktopAttribution::Take(const LaunchLink& link) {
    if (!link.Ok()) {
        engine_.GetLog().Write("Attribution: refused a link from another launch: it " + link.problem +
                               "; no deep link is delivered");
        return;
    }
    engine_.GetLog().Write("Attribution: took a link from another launch");
    // Called even before Start, when the link itself still has to wait.
    if (onHandOff)
        onHandOff();
    if (started_)
        Deliver(link.value);
    else
        early_.push_back(link.value);
}

void DesktopAttribution::Deliver(const std::string& value) {
    if (debug_)
        engine_.GetLog().Write("Attribution: delivering a found, direct deep link");
    // The value is copied into the event, as early_ is cleared after delivery. handler_ is looked
    // up when the event runs: one subscribed by then gets the link, and without one the event has
    // no effect.
    engine_.PostOutsideEvent([this, value] {
        if (handler_)
            handler_(platform::DeepLinkEvent{platform::DeepLinkStatus::Found, false, value});
    });
}

} // namespace desktop
