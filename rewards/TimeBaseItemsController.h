#pragma once
// The reminder controller: when the app goes to the background it schedules one reminder for the
// moment of the next random gift; on return, and at each main menu start-up, it cancels every
// notification. Created on demand, it lives until the app ends.
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace Tessarin {

class TimeBaseItemsController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "TimeBaseItemsController";
    static constexpr const char* ObjectName = "TimeBaseItemsController";

    static inline engine::Ref<TimeBaseItemsController> instance;

    // The live controller: the one on the object named ObjectName, which is created (with its
    // controller) when there is none.
    static TimeBaseItemsController& Instance();

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Cancels every notification, scheduled or shown, through the sender when there is one.
    void Init();
    // On pause: saves the profile and schedules the reminder for the next gift, if one is to come. On
    // resume: cancels every notification.
    void SetupLocalPushNotifications(bool _Pause);

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace Tessarin
