/*
 * Passes scripted deep links to one subscriber as outside events, keeping those that come before
 * Start and releasing them in arrival order.
 */
#include "backends/headless/ScriptedAttribution.h"

#include <utility>

#include "engine/Engine.h"

namespace headless {

void ScriptedAttribution::SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) {
    handler_ = std::move(handler);
}

void ScriptedAttribution::Start() {
    started_ = true;
    for (platform::DeepLinkEvent& event : held_)
        Post(std::move(event));
    held_.clear();
}

void ScriptedAttribution::Deliver(platform::DeepLinkEvent event) {
    if (!started_) {
        held_.push_back(std::move(event));
        return;
    }
    Post(std::move(event));
}

void ScriptedAttribution::Post(platform::DeepLinkEvent event) {
    engine_.PostOutsideEvent([this, event = std::move(event)] {
        // Read on delivery, so a handler set after posting still gets the link; without one it is
        // dropped.
        if (handler_)
            handler_(event);
    });
}

} // namespace headless
