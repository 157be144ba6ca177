/*
 * Registers the sound and particle players with the engine's registry, each with the operations
 * listed for it. The names given to OP must match members of the class, so renaming a method means
 * changing its entry here too.
 */
#include "frontend/RegisterFrontendCues.h"

#include "engine/Registry.h"
#include "frontend/SFXManager.h"
#include "frontend/VFXController.h"

namespace Tessarin {

void RegisterFrontendCues(engine::Registry& registry) {
    BEHAVIOUR(registry, SFXManager)
        .OP(PlayWoodPlankHit)
        .OP(PlayWoodPlankBreak)
        .OP(PlayMetalPlankHit)
        .OP(PlayMetalPlankBreak)
        .OP(PlayBonusStartSound)
        .OP(PlayBonusLoopSound)
        .OP(PlayBonusEndSound)
        .OP(PlayGameOverSound)
        .OP(PlayButtonClick)
        .OP(PlayButtonClickExt)
        .OP(PlayCoinSound)
        .OP(SoundOnOffAt);
    // These cues take their side from the name, as the menu's punches do: PlayLeftButtonHit plays
    // PlayLeftWoodPlankHitPS.
    BEHAVIOUR(registry, VFXController)
        .OP(PlayLeftWoodPlankHitPS)
        .OP(PlayRightWoodPlankHitPS)
        .OP(PlayCenterWoodPlankHitPS)
        .OP(PlayLeftMetalPlankHitPS)
        .OP(PlayRightMetalPlankHitPS)
        .OP(PlayLeftMetalPlankBreakPS)
        .OP(PlayRightMetalPlankBreakPS)
        .OP(PlayBonusStartPS)
        .OP(PlayBonusEndPS);
}

} // namespace Tessarin
