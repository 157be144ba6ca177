/*
 * Runs a repeating step between being shown and being hidden; hiding stops it but keeps text and
 * count, so the next showing carries on from there.
 */
#include "frontend/Loading.h"

namespace Tessarin {

void Loading::OnShown() {
    InvokeRepeating(&Loading::AddDot, StepSeconds, StepSeconds);
}

void Loading::OnHidden() {
    CancelInvoke(&Loading::AddDot);
}

void Loading::AddDot() {
    engine::Label* dots = m_LoadingDots.Get();
    if (!dots)
        return;
    // The label's first text goes at the first reset.
    if (m_Count == 3) {
        // From "..." and 3, this step ends at "." and 1.
        dots->text.clear();
        m_Count = 0;
    }
    ++m_Count;
    dots->text += ".";
}

void Loading::Fields(engine::FieldVisitor& v) {
    FIELD(m_LoadingDots, engine::FromLayout | engine::Optional);
    FIELD(m_Count);
}

} // namespace Tessarin
