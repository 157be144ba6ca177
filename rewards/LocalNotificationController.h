#pragma once
// The notification sender: the app's one door to the local-notification service. The main menu creates
// it from a template at its first start-up; it then lives until the app ends.

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace platform {
class Notifications;
}

namespace Tessarin {

class LocalNotificationController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "LocalNotificationController";

    static inline engine::Ref<LocalNotificationController> m_Instance;

    LocalNotificationController();
    ~LocalNotificationController() override;

    void Awake() override;
    void OnDestroy() override;

    // Every notification of the app, scheduled or already shown.
    void CancelAll();

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

private:
    // The platform's service (a logged no-op where the platform has none).
    platform::Notifications& Service();
};

} // namespace Tessarin
