#pragma once
// The loading indicator's dots: ".", "..", "..." in turn, one step every 0.3 s while it is shown.
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace Tessarin {

class Loading : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "Loading";
    static constexpr double StepSeconds = 0.3;

    engine::Ref<engine::Label> m_LoadingDots; // may be absent: the steps then do nothing
    int32_t m_Count = 0;                      // dots shown now

    void OnShown() override;
    void OnHidden() override;

    // One step: a dot more, or back to one after three.
    void AddDot();

    void Fields(engine::FieldVisitor& v);
};

} // namespace Tessarin
