#include "ads/AdsManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "profile/InventoryController.h"
#include "profile/Saturating.h"

namespace Tessarin {

// The revive offer's buttons. A revive reloads the play screen, which resumes the run from the values
// carried in GameProps, so one screen sees at most one revive: once one has begun, a second press, a
// late video reward or a decline changes nothing.

namespace {
constexpr double kCoinReviveDelay = 0.5;
constexpr double kVideoReviveDelay = 0.3;
constexpr double kReloadDelay = 0.3;
// Each revive of a run makes the next one dearer by half the base price.
constexpr float kReviveMultiplierStep = 0.5f;
} // namespace

bool GameGUIController::ReviveOfferOpen() const {
    return GameProps::m_WaitingForRevive && m_ReviveMenu->ActiveSelf() && !reviveBegun_;
}

void GameGUIController::ReviveClicked() {
    PlayLeftButtonHit();
    Invoke(&GameGUIController::InvokedReviveClicked, kCoinReviveDelay);
}

void GameGUIController::InvokedReviveClicked() {
    if (!ReviveOfferOpen())
        return;
    GameData& profile = Profile();
    const int32_t cost = InventoryController::m_ReviveCost();
    // Not enough coins (the offer also opens for the video alone): the offer stays.
    if (profile.m_CoinCount < cost)
        return;
    profile.m_CoinCount = AddSaturated(profile.m_CoinCount, -int64_t{cost});
    InventoryController::Save();
    if (SFXManager::Instance)
        SFXManager::Instance->PlayCoinSound();
    Revive();
}

void GameGUIController::WatchReviveVideo() {
    PlayRightButtonHit();
    Invoke(&GameGUIController::InvokedWatchVideo, kVideoReviveDelay);
}

void GameGUIController::InvokedWatchVideo() {
    // A video asked for after the offer closed could only be watched for nothing.
    if (!ReviveOfferOpen())
        return;
    AdsManager::Instance->ShowRewardVideo(EAdsZone::revive);
}

void GameGUIController::RevivedFromVideo() {
    if (!ReviveOfferOpen()) {
        GetEngine().GetLog().Write(
            "RevivedFromVideo: no revive offer is open on this screen; nothing is granted");
        return;
    }
    GameProps::m_HasRevivedFromVideo = true;
    Revive();
}

void GameGUIController::Revive() {
    reviveBegun_ = true;
    GameProps::m_HasRevived = true;
    GameProps::m_CurrentBonusIndex = CurrentBonusIndex;
    GameProps::m_ScoreAfterRevive = m_CurrentScore;
    GameProps::m_BonusFillAmount = BonusMaterGreen->Fill();
    InventoryController::m_ReviveMultiplier += kReviveMultiplierStep;
    // The run's coins go on into the resumed run.
    Invoke(&GameGUIController::InvokedRestart, kReloadDelay);
}

} // namespace Tessarin
