/*
 * Schedules and cancels local notifications through the platform service and notes which one
 * brought the player in. Awake publishes the instance, and Start registers the channel, subscribes
 * to notifications and asks whether one launched the app. Both the launch and the running-app path
 * leave the notification's id in the same GameProps field, where a later one overwrites an earlier
 * one. OnDestroy undoes the subscription and the published instance.
 */
#include "rewards/LocalNotificationController.h"

#include <chrono>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/GameProps.h"
#include "platform/Notifications.h"
#include "platform/Services.h"

namespace Tessarin {

LocalNotificationController::LocalNotificationController() = default;
LocalNotificationController::~LocalNotificationController() = default;

void LocalNotificationController::Awake() {
    m_Instance = this;
    // From its creation on, so that a screen load before its first frame cannot take it.
    Object().survivesScreenChange = true;
}

void LocalNotificationController::Start() {
    Object().survivesScreenChange = true;
    Object().SetName(ObjectName);
    InitAndroidNotifications();
}

void LocalNotificationController::OnDestroy() {
    // The service must not call into a sender that is gone.
    if (m_Subscribed)
        Service().OnReceived(nullptr);
    // Another sender may have put itself here in its own Awake; its entry must stay.
    if (m_Instance.Get() == this)
        m_Instance.Reset();
}

platform::Notifications& LocalNotificationController::Service() {
    return *GetEngine().Services().notifications;
}

void LocalNotificationController::SendNotification(ELocalNotification Zone, int32_t delay, std::string title,
                                                   std::string message, int32_t timeOut) {
    SendAndroidNotification(Zone, delay, std::move(title), std::move(message), timeOut);
}

void LocalNotificationController::SendAndroidNotification(ELocalNotification Zone, int32_t delay,
                                                          std::string title, std::string message,
                                                          int32_t timeOut) {
    platform::Notification notification;
    // Zero or a negative value leaves the repeat interval unset.
    if (timeOut >= 1)
        notification.repeatIntervalSeconds = timeOut;
    notification.title = std::move(title);
    notification.text = std::move(message);
    notification.smallIcon = SmallIcon;
    // The delay becomes an absolute wall-clock time: with a delay of 90, a call at 12:00:00 fires
    // at 12:01:30.
    notification.fireTime = GetEngine().Services().wallClock->Now() + std::chrono::seconds(delay);
    // The kind's value indexes the name table, so the names must stay in the order of the enum's
    // values.
    notification.intentData = engine::EnumNames<ELocalNotification>::names[static_cast<int>(Zone)];
    notification.id = static_cast<int32_t>(Zone);
    notification.channel = ChannelId;
    Service().Send(notification);
}

void LocalNotificationController::CancelAll() {
    Service().CancelAll();
}

void LocalNotificationController::CancelNotification(ELocalNotification Zone) {
    // Send uses the same cast for its id, so the kind alone is enough to find the notification
    // again.
    Service().Cancel(static_cast<int32_t>(Zone));
}

void LocalNotificationController::InitAndroidNotifications() {
    platform::NotificationChannel channel;
    channel.id = ChannelId;
    channel.name = "Android Channel";
    channel.description = "Generic notifications";
    channel.importance = 3;
    Service().RegisterChannel(channel);
    // The handler holds a bare pointer to this object, which is why OnDestroy has to remove it;
    // the flag set next tells it that there is one.
    Service().OnReceived([this](int32_t id) { Received(id); });
    m_Subscribed = true;
    if (std::optional<int32_t> launchedFrom = Service().LaunchNotification()) {
        GetEngine().GetLog().Write("From Clear App Run " + std::to_string(*launchedFrom));
        GameProps::m_PushRewardID = *launchedFrom;
    }
}

void LocalNotificationController::Received(int32_t id) {
    GetEngine().GetLog().Write("From Running App Push Click " + std::to_string(id));
    GameProps::m_PushRewardID = id;
}

void LocalNotificationController::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_Instance);
}

void LocalNotificationController::ResetClassState() {
    m_Instance.Reset();
}

} // namespace Tessarin
