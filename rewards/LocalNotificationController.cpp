#include "rewards/LocalNotificationController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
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

void LocalNotificationController::OnDestroy() {
    if (m_Instance.Get() == this)
        m_Instance.Reset();
}

platform::Notifications& LocalNotificationController::Service() {
    return *GetEngine().Services().notifications;
}

void LocalNotificationController::CancelAll() {
    Service().CancelAll();
}

void LocalNotificationController::ClassFields(engine::FieldVisitor& v) {
    FIELD(m_Instance);
}

void LocalNotificationController::ResetClassState() {
    m_Instance.Reset();
}

} // namespace Tessarin
