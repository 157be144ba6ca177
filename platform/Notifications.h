#pragma once
// The local-notification service: notifications scheduled by the app for a moment of the wall clock,
// each with an explicit id on a channel, and cancelled by id or all at once.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/WallClock.h"

namespace platform {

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
    virtual ~Notifications() = default;

    virtual void Send(const Notification& notification) = 0;
    // Every notification of the app, scheduled or already shown.
    virtual void CancelAll() = 0;
    virtual void Cancel(int32_t id) = 0;
};

} // namespace platform
