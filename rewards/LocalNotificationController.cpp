#include "rewards/LocalNotificationController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/NullNotifications.h"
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
    if (platform::Notifications* service = GetEngine().Services().notifications)
        return *service;
    if (!m_NoService)
        m_NoService = std::make_unique<platform::NullNotifications>(GetEngine());
    return *m_NoService;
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
