#pragma once
// The local-notification service where the platform offers none: every call writes one line to the
// log and nothing is ever shown.
#include "platform/Notifications.h"

namespace engine {
class Engine;
}

namespace platform {

class NullNotifications : public Notifications {
public:
    explicit NullNotifications(engine::Engine& engine) : engine_(engine) {}

    void Send(const Notification& notification) override;
    void CancelAll() override;
    void Cancel(int32_t id) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
