#include <string>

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
#include "online/GameServicesController.h"
#include "profile/InventoryController.h"
#include "profile/Saturating.h"

namespace Tessarin {

// A regular run ends without revive: its coins are paid, the best score is kept and reported, and
// the results panel offers a video that multiplies the payout.

namespace {
constexpr double kDoublerVideoDelay = 0.5;
constexpr const char* kEntranceState = "GameOverMenuEntrance";

// The doubler's amount and multiplier texts, the same on its offer and its spent look.
void ShowDoublerTexts(engine::GameObject& doubler, int32_t multiplier, int32_t amount) {
    const std::string times = "X" + std::to_string(multiplier);
    ShowDecimal(ComponentAt<engine::Label>(doubler, {0, 0, 0, 1}), amount);
    ComponentAt<engine::Label>(doubler, {0, 0, 2, 0}).text = times;
    ShowDecimal(ComponentAt<engine::Label>(doubler, {1, 0, 1}), amount);
    ComponentAt<engine::Label>(doubler, {1, 2, 0}).text = times;
}
} // namespace

void GameGUIController::ExecuteGameOver() {
    // Once a revive is paid for or granted the run goes on; once the run is over it is paid already.
    if (GameProps::m_IsGameOver || reviveBegun_)
        return;
    // A coin revive or a revive video pressed just before the decline ends with it.
    CancelInvoke(&GameGUIController::InvokedReviveClicked);
    CancelInvoke(&GameGUIController::InvokedWatchVideo);
    m_SFXController->PlayButtonClick();
    m_ReviveMenu->SetActive(false);
    GameData& profile = Profile();
    profile.m_CoinCount = AddSaturated(profile.m_CoinCount, RunCoins());
    InventoryController::Save();
    GameOver();
}

void GameGUIController::GameOver() {
    GameProps::m_IsGameOver = true;
    StopBonusLoop();
    GameProps::m_HasRevived = false;
    GameProps::m_WaitingForRevive = false;
    GameData& profile = Profile();
    if (m_CurrentScore > profile.m_Highscore) {
        profile.m_Highscore = m_CurrentScore;
        InventoryController::Save();
    }
    SubmitScoreToGC();
    ShowgameOverMenu();
}

void GameGUIController::SubmitScoreToGC() {
    GameServicesController* services = GameServicesController::instance.Get();
    if (!services)
        return;
    if (!GameProps::m_Leaderboard_Highscore) {
        GetEngine().GetLog().Write(
            "SubmitScoreToGC: no leaderboard id is set; the best score is not reported");
        return;
    }
    // The stored best score, also when this run did not beat it.
    services->SubmitScoreToLeaderBoard(Profile().m_Highscore, *GameProps::m_Leaderboard_Highscore);
}

void GameGUIController::ShowgameOverMenu() {
    m_SecondaryCanvasBackground->SetActive(true);
    ShowDecimal(*m_GameOverScore, m_CurrentScore);
    m_GameOverMenu->SetActive(true);
    m_SFXController->PlayGameOverSound();
    m_GameOverCoinInfo->ShowInfo(true);
    ShowGameOverRewards();
}

void GameGUIController::ShowGameOverRewards() {
    const int32_t coins = RunCoins();
    ShowDecimal(*m_GameOverCoins, coins);
    const bool offer = IsRewardedVideoReady() && coins > 0;
    // Without an advert controller (the screen loaded on its own) there is no multiplier to show:
    // the spent look keeps the layout's texts.
    if (AdsManager* ads = AdsManager::Instance.Get()) {
        if (!offer)
            ads->m_VideoRewardMultiplier = ads->m_MinMultiplier;
        const int32_t multiplier = ads->m_VideoRewardMultiplier;
        ShowDoublerTexts(*m_GameOverDoublerButton, multiplier, MultipliedCoins(multiplier, coins));
    }
    if (offer)
        ComponentAt<engine::Button>(*m_GameOverDoublerButton, {0, 1}).interactable = true;
    ShowTwoLook(*m_GameOverDoublerButton, offer);
    ComponentAt<engine::Animator>(*m_GameOverMenu, {}).Play(kEntranceState);
}

void GameGUIController::WatchDoublerVideo() {
    PlayRightButtonHit();
    Invoke(&GameGUIController::InvokedOpenDoublerVideo, kDoublerVideoDelay);
}

void GameGUIController::InvokedOpenDoublerVideo() {
    AdsManager& ads = *AdsManager::Instance;
    ads.m_DoublePrize = MultipliedCoins(ads.m_VideoRewardMultiplier, RunCoins());
    ads.ShowRewardVideo(EAdsZone::doubleScoreCoins);
}

void GameGUIController::ShowgameOverDouble(int32_t _Prize) {
    // The prize replaces the payout once: on these results, while their offer stands.
    if (!GameProps::m_IsGameOver || !ChildAt(*m_GameOverDoublerButton, {0}).ActiveSelf()) {
        GetEngine().GetLog().Write(
            "ShowgameOverDouble: no doubling offer is open on this screen; nothing is paid");
        return;
    }
    m_SecondaryCanvasBackground->SetActive(true);
    ShowDecimal(*m_GameOverCoins, _Prize);
    m_GameOverMenu->SetActive(true);
    m_SFXController->PlayGameOverSound();
    m_GameOverCoinInfo->ShowInfo(true);
    if (SFXManager::Instance)
        SFXManager::Instance->PlayCoinSound();
    // The run's payout is already in the balance: the prize takes its place.
    GameData& profile = Profile();
    profile.m_CoinCount = AddSaturated(profile.m_CoinCount, int64_t{_Prize} - RunCoins());
    InventoryController::Save();
    m_GameOverCoinInfo->Blink();
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->m_VideoRewardMultiplier = ads->m_MinMultiplier;
    ShowTwoLook(*m_GameOverDoublerButton, false);
    ComponentAt<engine::Animator>(*m_GameOverMenu, {}).Play(kEntranceState);
}

void GameGUIController::HandleGameOverMenu(bool _Show) {
    m_GameOverMenu->SetActive(_Show);
}

} // namespace Tessarin
