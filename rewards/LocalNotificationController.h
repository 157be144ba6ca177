#pragma once
// The notification sender: the app's one door to the local-notification service. The main menu creates
// it from a template at its first start-up; it then lives until the app ends.
#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "rewards/ELocalNotification.h"

namespace platform {
class Notifications;
}

namespace Tessarin {

class LocalNotificationController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "LocalNotificationController";
    static constexpr const char* ObjectName = "LocalNotificationController";
    static constexpr const char* ChannelId = "Main";
    static constexpr const char* SmallIcon = "iconpush";

    static inline engine::Ref<LocalNotificationController> m_Instance;

    LocalNotificationController();
    ~LocalNotificationController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SendNotification(ELocalNotification Zone, int32_t delay, std::string title, std::string message,
                          int32_t timeOut);
    // Schedules the notification of that kind `delay` seconds from now; it repeats every `timeOut`
    // seconds when that is 1 or more.
    void SendAndroidNotification(ELocalNotification Zone, int32_t delay, std::string title,
                                 std::string message, int32_t timeOut);
    // Every notification of the app, scheduled or already shown.
    void CancelAll();
    void CancelNotification(ELocalNotification Zone);
    // The channel, the subscription to notifications reaching the running app, and the notification
    // that opened this launch.
    void InitAndroidNotifications();

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

private:
    platform::Notifications& Service();
    void Received(int32_t id);

    bool m_Subscribed = false;
};

} // namespace Tessarin
