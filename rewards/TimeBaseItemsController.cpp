#include "rewards/TimeBaseItemsController.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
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

void TimeBaseItemsController::OnDestroy() {
    if (instance.Get() == this)
        instance.Reset();
}

void TimeBaseItemsController::Init() {
    if (LocalNotificationController* sender = LocalNotificationController::m_Instance.Get())
        sender->CancelAll();
}

void TimeBaseItemsController::ClassFields(engine::FieldVisitor& v) {
    FIELD(instance);
}

void TimeBaseItemsController::ResetClassState() {
    instance.Reset();
}

} // namespace Tessarin
