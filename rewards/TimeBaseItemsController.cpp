/*
 * Turns the app's pause and resume into scheduling and cancelling the gift reminder.
 * OnApplicationPause passes both to SetupLocalPushNotifications, which takes the remaining time
 * from GameProps and sends through the LocalNotificationController. The static instance leads to
 * the live controller: Awake or Instance() sets it, and OnDestroy drops it.
 */
#include "rewards/TimeBaseItemsController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "gameplay/GameProps.h"
#include "profile/InventoryController.h"
#include "profile/Saturating.h"
#include "rewards/LocalNotificationController.h"

namespace Tessarin {

TimeBaseItemsController& TimeBaseItemsController::Instance() {
    if (TimeBaseItemsController* live = instance.Get())
        return *live;
    engine::Engine& engine = engine::Engine::Current();
    engine::GameObject* object = engine.GetWorld().Find(ObjectName);
    if (!object) {
        object = &engine.GetWorld().Create(ObjectName);
        engine.AddBehaviour<TimeBaseItemsController>(*object);
    }
    // An object found under the name but lacking the controller is an error; only a newly created
    // object is given one.
    auto* controller = object->Get<TimeBaseItemsController>();
    if (!controller)
        throw engine::Error(std::string("the object '") + ObjectName + "' has no TimeBaseItemsController");
    instance = controller;
    return *controller;
}

void TimeBaseItemsController::Awake() {
    instance = this;
    Object().survivesScreenChange = true;
}

void TimeBaseItemsController::Start() {
    Object().survivesScreenChange = true;
}

void TimeBaseItemsController::OnApplicationPause(bool paused) {
    SetupLocalPushNotifications(paused);
}

void TimeBaseItemsController::OnDestroy() {
    // The check keeps a controller that is going away from clearing a reference that already
    // points to another one.
    if (instance.Get() == this)
        instance.Reset();
}

void TimeBaseItemsController::Init() {
    if (LocalNotificationController* sender = LocalNotificationController::m_Instance.Get())
        sender->CancelAll();
}

void TimeBaseItemsController::SetupLocalPushNotifications(bool _Pause) {
    LocalNotificationController* sender = LocalNotificationController::m_Instance.Get();
    // Without a profile or a sender neither direction does anything, so a resume cancels nothing
    // either.
    if (!InventoryController::m_GameData || !sender)
        return;
    if (!_Pause) {
        sender->CancelAll();
        return;
    }
    // Also what keeps a gift that was multiplied but not yet claimed.
    InventoryController::Save();
    const double seconds = GameProps::m_TimeLeftForRandomGiftPush;
    // Written as a negated comparison so that NaN also stops here, which a test for seconds <= 0
    // would let through.
    if (!(seconds > 0))
        return;
    // Whole seconds toward zero, held at the 32-bit limit.
    sender->SendNotification(ELocalNotification::DailyGift, ToInt32Saturated(std::trunc(seconds)),
                             "Hey Master!", "Collect Your Reward!", 0);
}

void TimeBaseItemsController::ClassFields(engine::FieldVisitor& v) {
    FIELD(instance);
}

void TimeBaseItemsController::ResetClassState() {
    instance.Reset();
}

} // namespace Tessarin
