/*
 * Starts a particle effect for each strike, break or bonus cue by calling Play on the matching
 * reference. The methods keep no state and use the references as they are, so the layout has to
 * supply an effect before its cue is called.
 */
#include "frontend/VFXController.h"

namespace Tessarin {

void VFXController::PlayLeftWoodPlankHitPS() {
    m_LeftWoodPlankHit->Play();
}
void VFXController::PlayRightWoodPlankHitPS() {
    m_RightWoodPlankHit->Play();
}
void VFXController::PlayCenterWoodPlankHitPS() {
    m_CenterWoodPlankHit->Play();
}
void VFXController::PlayLeftMetalPlankHitPS() {
    m_LeftMetalPlankHit->Play();
}
void VFXController::PlayRightMetalPlankHitPS() {
    m_RightMetalPlankHit->Play();
}
void VFXController::PlayLeftMetalPlankBreakPS() {
    m_LeftMetalPlankBreak->Play();
}
void VFXController::PlayRightMetalPlankBreakPS() {
    m_RightMetalPlankBreak->Play();
}
void VFXController::PlayBonusStartPS() {
    m_BonusStart->Play();
}
void VFXController::PlayBonusEndPS() {
    m_BonusEnd->Play();
}

// The names listed here tie the layout's effects to the members. A new effect needs a member, a
// play method and an entry in this list.
void VFXController::Fields(engine::FieldVisitor& v) {
    FIELD(m_LeftWoodPlankHit, engine::FromLayout);
    FIELD(m_RightWoodPlankHit, engine::FromLayout);
    FIELD(m_CenterWoodPlankHit, engine::FromLayout);
    FIELD(m_LeftMetalPlankHit, engine::FromLayout);
    FIELD(m_RightMetalPlankHit, engine::FromLayout);
    FIELD(m_LeftMetalPlankBreak, engine::FromLayout);
    FIELD(m_RightMetalPlankBreak, engine::FromLayout);
    FIELD(m_BonusStart, engine::FromLayout);
    FIELD(m_BonusEnd, engine::FromLayout);
}

} // namespace Tessarin
