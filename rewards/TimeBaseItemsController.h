#pragma once
// The reminder controller: it owns the app's reminders, cancelling every notification at each main
// menu start-up. Created on demand, it lives until the app ends.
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
    void OnDestroy() override;

    // Cancels every notification, scheduled or shown, through the sender when there is one.
    void Init();

    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
};

} // namespace Tessarin
