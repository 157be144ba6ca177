#pragma once
// The attribution service: it tells the app through which link it was opened or installed, and hands
// the link's deep-link value to the subscriber as an outside event on the main thread. It has a logger
// of its own, apart from the engine's log.
#include <functional>
#include <string>

namespace platform {

enum class DeepLinkStatus { Found, NotFound, Error };

struct DeepLinkEvent {
    DeepLinkStatus status = DeepLinkStatus::NotFound;
    bool deferred = false; // the app was installed through the link, rather than opened by it
    std::string value;     // the link's deep_link_value parameter
};

class Attribution {
public:
    virtual ~Attribution() = default;

    // Start-up, in the order the app calls them: logging, ids, the deep-link subscriber, start. Events
    // that came before the start are delivered after it.
    virtual void SetDebugLogging(bool enabled) = 0;
    virtual void Init(const std::string& devKey, const std::string& appId) = 0;
    virtual void SubscribeDeepLink(std::function<void(const DeepLinkEvent&)> handler) = 0;
    virtual void Start() = 0;

    // The service's own logger.
    virtual void Log(const std::string& tag, const std::string& text) = 0;
};

} // namespace platform
