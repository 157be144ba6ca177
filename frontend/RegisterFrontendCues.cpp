#include "frontend/RegisterFrontendCues.h"

#include "engine/Registry.h"
#include "frontend/SFXManager.h"
#include "frontend/VFXController.h"

namespace Tessarin {

void RegisterFrontendCues(engine::Registry& registry) {
    registry.AddBehaviour<SFXManager>("SFXManager")
        .Op("PlayWoodPlankHit", &SFXManager::PlayWoodPlankHit)
        .Op("PlayWoodPlankBreak", &SFXManager::PlayWoodPlankBreak)
        .Op("PlayMetalPlankHit", &SFXManager::PlayMetalPlankHit)
        .Op("PlayMetalPlankBreak", &SFXManager::PlayMetalPlankBreak)
        .Op("PlayBonusStartSound", &SFXManager::PlayBonusStartSound)
        .Op("PlayBonusLoopSound", &SFXManager::PlayBonusLoopSound)
        .Op("PlayBonusEndSound", &SFXManager::PlayBonusEndSound)
        .Op("PlayGameOverSound", &SFXManager::PlayGameOverSound)
        .Op("PlayButtonClick", &SFXManager::PlayButtonClick)
        .Op("PlayButtonClickExt", &SFXManager::PlayButtonClickExt)
        .Op("PlayCoinSound", &SFXManager::PlayCoinSound)
        .Op("SoundOnOffAt", &SFXManager::SoundOnOffAt);
    registry.AddBehaviour<VFXController>("VFXController")
        .Op("PlayLeftWoodPlankHitPS", &VFXController::PlayLeftWoodPlankHitPS)
        .Op("PlayRightWoodPlankHitPS", &VFXController::PlayRightWoodPlankHitPS)
        .Op("PlayCenterWoodPlankHitPS", &VFXController::PlayCenterWoodPlankHitPS)
        .Op("PlayLeftMetalPlankHitPS", &VFXController::PlayLeftMetalPlankHitPS)
        .Op("PlayRightMetalPlankHitPS", &VFXController::PlayRightMetalPlankHitPS)
        .Op("PlayLeftMetalPlankBreakPS", &VFXController::PlayLeftMetalPlankBreakPS)
        .Op("PlayRightMetalPlankBreakPS", &VFXController::PlayRightMetalPlankBreakPS)
        .Op("PlayBonusStartPS", &VFXController::PlayBonusStartPS)
        .Op("PlayBonusEndPS", &VFXController::PlayBonusEndPS);
}

} // namespace Tessarin
