#pragma once
// The local-notification service: notifications scheduled by the app for a moment of the wall clock,
// each with an explicit id on a channel, and cancelled by id or all at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/WallClock.h"

namespace platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // none 0, low 2, default 3, high 4
    bool badge = false, lights = false, vibration = false, bypassDoNotDisturb = false;
};

struct Notification {
    int32_t id = 0;
    std::string title;
    std::string text;
    std::string smallIcon; // an icon resource of the app
    std::string channel;
    std::string intentData; // handed back to the app when the notification opens it
    WallClock::TimePoint fireTime;
    std::optional<int64_t> repeatIntervalSeconds; // none: shown once
};

class Notifications {
public:
    // Called with the id of a notification that reached the running app (the player clicked it), on
    // the main thread, as an outside event of the engine.
    using Received = std::function<void(int32_t id)>;

    virtual ~Notifications() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // One handler at a time; an empty one unsubscribes.
    virtual void OnReceived(Received handler) = 0;
    // The notification that opened this launch of the app, or none.
    virtual std::optional<int32_t> LaunchNotification() const = 0;

    virtual void Send(const Notification& notification) = 0;
    // Every notification of the app, scheduled or already shown.
    virtual void CancelAll() = 0;
    virtual void Cancel(int32_t id) = 0;
};

} // namespace platform
