#pragma once
// The particle player of a screen: one effect per cue, each played with its sub-effects. Particle cues
// sound no matter the sound switch.
#include "engine/Behaviour.h"
#include "engine/Particles.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace Tessarin {

class VFXController : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "VFXController";

    engine::Ref<engine::Particles> m_LeftWoodPlankHit;
    engine::Ref<engine::Particles> m_RightWoodPlankHit;
    engine::Ref<engine::Particles> m_CenterWoodPlankHit;
    engine::Ref<engine::Particles> m_LeftMetalPlankHit;
    engine::Ref<engine::Particles> m_RightMetalPlankHit;
    engine::Ref<engine::Particles> m_LeftMetalPlankBreak;
    engine::Ref<engine::Particles> m_RightMetalPlankBreak;
    engine::Ref<engine::Particles> m_BonusStart;
    engine::Ref<engine::Particles> m_BonusEnd;

    void PlayLeftWoodPlankHitPS();
    void PlayRightWoodPlankHitPS();
    void PlayCenterWoodPlankHitPS();
    void PlayLeftMetalPlankHitPS();
    void PlayRightMetalPlankHitPS();
    void PlayLeftMetalPlankBreakPS();
    void PlayRightMetalPlankBreakPS();
    void PlayBonusStartPS();
    void PlayBonusEndPS();

    void Fields(engine::FieldVisitor& v);
};

} // namespace Tessarin
