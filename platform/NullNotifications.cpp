/*
 * Logs each request and keeps no record of it, so Cancel writes the same line whether or not that
 * id was ever sent.
 */
#include "platform/NullNotifications.h"

#include <string>

#include "engine/Engine.h"

namespace platform {

namespace {
constexpr const char* kPrefix = "Notifications: no notification service on this platform; ";
}

// Only the id is logged; the rest of the notification is ignored.
void NullNotifications::Send(const Notification& notification) {
    engine_.GetLog().Write(std::string(kPrefix) + "notification " + std::to_string(notification.id) +
                           " is not scheduled");
}

void NullNotifications::CancelAll() {
    engine_.GetLog().Write(std::string(kPrefix) + "nothing to cancel");
}

void NullNotifications::Cancel(int32_t id) {
    engine_.GetLog().Write(std::string(kPrefix) + "notification " + std::to_string(id) + " is not cancelled");
}

} // namespace platform
