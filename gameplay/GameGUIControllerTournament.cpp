#include <cmath>

#include "ads/AdsManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "gameplay/ControlParts.h"
#include "gameplay/DecimalText.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAdverts.h"
#include "gameplay/RunCoins.h"
#include "online/MES_DeepLinkManager.h"
#include "profile/InventoryController.h"

namespace Tessarin {

// A tournament run ends on its own results: no revive and no payout, a score doubler offered for a
// few seconds of real time, and a submit button that reports the score and goes back to the menu.

namespace {
constexpr double kDoublerVideoDelay = 0.5;
constexpr double kDoublerOfferSeconds = 3.0;
constexpr double kLeaveDelay = 0.5;
constexpr const char* kEntranceState = "GameOverMenuEntrance";

// Seconds to two decimal places, halves to even.
float TwoPlaces(double seconds) {
    return static_cast<float>(std::nearbyint(seconds * 100) / 100);
}
} // namespace

void GameGUIController::GameOverMES() {
    // A tournament run has no revive; the revive flags stay as they are.
    GameProps::m_IsGameOver = true;
    StopBonusLoop();
    GameData& profile = Profile();
    if (m_CurrentScore > profile.m_Highscore) {
        profile.m_Highscore = m_CurrentScore;
        InventoryController::Save();
    }
    SubmitScoreToGC();
    ShowgameOverMenuMES();
}

void GameGUIController::ShowgameOverMenuMES() {
    m_SecondaryCanvasBackground->SetActive(true);
    ShowDecimal(*m_GameOverScoreMES, m_CurrentScore);
    m_GameOverMenuMES->SetActive(true);
    m_SFXController->PlayGameOverSound();
    m_GameOverCoinInfoMES->ShowInfo(true);
    ShowGameOverRewardsMES();
}

void GameGUIController::ShowGameOverRewardsMES() {
    // Shown, never paid: a tournament run earns no coins.
    ShowDecimal(*m_GameOverCoinsMES, RunCoins());
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->m_VideoRewardMultiplier = ads->m_VideoRewardMultiplierMES;
    const bool offer = IsRewardedVideoReady() && m_CurrentScore > 0;
    if (offer) {
        ComponentAt<engine::Button>(*m_GameOverDoublerButtonMES, {0, 1}).interactable = true;
        ShowTwoLook(*m_GameOverDoublerButtonMES, true);
        StartRoutine(&GameGUIController::CloseRewardPanel);
    } else {
        ShowTwoLook(*m_GameOverDoublerButtonMES, false);
    }
    ComponentAt<engine::Animator>(*m_GameOverMenuMES, {}).Play(kEntranceState);
}

engine::Routine GameGUIController::CloseRewardPanel() {
    co_await engine::WaitForSecondsRealtime(kDoublerOfferSeconds);
    ComponentAt<engine::Button>(*m_GameOverDoublerButtonMES, {0, 1}).interactable = false;
    ComponentAt<engine::Animator>(*m_GameOverDoublerButtonMES, {0}).SetEnabled(false);
    ShowTwoLook(*m_GameOverDoublerButtonMES, false);
}

void GameGUIController::WatchDoublerVideoMES() {
    PlayRightButtonHit();
    Invoke(&GameGUIController::InvokedOpenDoublerVideoMES, kDoublerVideoDelay);
}

void GameGUIController::InvokedOpenDoublerVideoMES() {
    AdsManager& ads = *AdsManager::Instance;
    ads.m_DoublePrize = MultipliedCoins(ads.m_VideoRewardMultiplier, m_CurrentScore);
    ads.ShowRewardVideo(EAdsZone::doubleScoreMES);
}

void GameGUIController::ShowgameOverDoubleMES(int32_t _Prize) {
    // The video may end after the offer closed, but it doubles these results once, before they are sent.
    if (!m_GameOverMenuMES->ActiveSelf() || tournamentEnded_ || scoreDoubled_) {
        GetEngine().GetLog().Write(
            "ShowgameOverDoubleMES: no tournament results wait for a doubling here; the score stays");
        return;
    }
    scoreDoubled_ = true;
    m_CurrentScore = _Prize;
    m_SecondaryCanvasBackground->SetActive(true);
    ShowDecimal(*m_GameOverScoreMES, m_CurrentScore);
    m_GameOverMenuMES->SetActive(true);
    m_SFXController->PlayGameOverSound();
    m_GameOverCoinInfoMES->ShowInfo(true);
    if (SFXManager::Instance)
        SFXManager::Instance->PlayCoinSound();
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->m_VideoRewardMultiplier = ads->m_MinMultiplier;
    ShowTwoLook(*m_GameOverDoublerButtonMES, false);
    ComponentAt<engine::Animator>(*m_GameOverMenuMES, {}).Play(kEntranceState);
}

void GameGUIController::SubmitScoreMES() {
    EndMESTournament();
}

void GameGUIController::EndMESTournament() {
    // One report per run, however often the button is pressed before the menu loads.
    if (tournamentEnded_)
        return;
    tournamentEnded_ = true;
    GetEngine().GetLog().Write("MES Tournament Ended");
    GameProps::m_IsMESTournament = false;
    m_CurrentTimeElapsed = TwoPlaces(GetEngine().GetTime().SinceLevelLoad());
    if (MES::MES_DeepLinkManager* manager = MES::MES_DeepLinkManager::instance.Get())
        manager->SendRoundStatsToMES(static_cast<float>(m_CurrentScore), m_CurrentTimeElapsed);
    else
        GetEngine().GetLog().Write("EndMESTournament: no tournament client is running; nothing is reported");
    InventoryController::m_GameplayCoins = 0;
    InventoryController::m_ReviveMultiplier = 1.0f;
    PlayLeftButtonHit();
    m_LoadingMenu->SetActive(true);
    Invoke(&GameGUIController::InvokedOpenMainMenu, kLeaveDelay);
}

} // namespace Tessarin
