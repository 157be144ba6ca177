#pragma once
// The local-notification service where the platform offers none: every request writes one line to the
// log, nothing is ever shown and nothing reaches the app.
#include "platform/Notifications.h"

namespace engine {
class Engine;
}

namespace platform {

class NullNotifications : public Notifications {
public:
    explicit NullNotifications(engine::Engine& engine) : engine_(engine) {}

    void RegisterChannel(const NotificationChannel&) override {}
    void OnReceived(Received) override {}
    std::optional<int32_t> LaunchNotification() const override { return std::nullopt; }
    void Send(const Notification& notification) override;
    void CancelAll() override;
    void Cancel(int32_t id) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
