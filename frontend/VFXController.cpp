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

void VFXController::Fields(engine::FieldVisitor& v) {
    v("m_LeftWoodPlankHit", m_LeftWoodPlankHit, engine::FromLayout);
    v("m_RightWoodPlankHit", m_RightWoodPlankHit, engine::FromLayout);
    v("m_CenterWoodPlankHit", m_CenterWoodPlankHit, engine::FromLayout);
    v("m_LeftMetalPlankHit", m_LeftMetalPlankHit, engine::FromLayout);
    v("m_RightMetalPlankHit", m_RightMetalPlankHit, engine::FromLayout);
    v("m_LeftMetalPlankBreak", m_LeftMetalPlankBreak, engine::FromLayout);
    v("m_RightMetalPlankBreak", m_RightMetalPlankBreak, engine::FromLayout);
    v("m_BonusStart", m_BonusStart, engine::FromLayout);
    v("m_BonusEnd", m_BonusEnd, engine::FromLayout);
}

} // namespace Tessarin
