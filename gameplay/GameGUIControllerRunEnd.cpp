#include "engine/Animator.h"
#include "engine/Error.h"
#include "engine/GameObject.h"
#include "gameplay/ControlParts.h"
#include "gameplay/DecimalText.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAdverts.h"
#include "profile/InventoryController.h"

namespace Tessarin {

// The end of a run begins here: the revive offer opens, or the run is over at once. What the offer's
// buttons do is in GameGUIControllerRevive.cpp, the results in GameGUIControllerResults.cpp.

void GameGUIController::ShowReviveMenu() {
    if (m_ReviveMenu->ActiveSelf())
        return;
    InvokeShowReviveMenu();
}

GameData& GameGUIController::Profile() {
    if (!InventoryController::m_GameData)
        throw engine::Error("no player profile is loaded");
    return *InventoryController::m_GameData;
}

void GameGUIController::InvokeShowReviveMenu() {
    const int32_t coins = Profile().m_CoinCount;
    StopBonusLoop();
    ClearScene();
    const int32_t cost = InventoryController::m_ReviveCost();
    const bool videoRevive = IsRewardedVideoReady() && !GameProps::m_HasRevivedFromVideo;
    if (!(coins >= cost || videoRevive)) {
        // No way to revive: the run is over.
        ExecuteGameOver();
        return;
    }
    m_SecondaryCanvasBackground->SetActive(true);
    m_ReviveMenu->SetActive(true);
    GameProps::m_WaitingForRevive = true;
    m_ReviveMenuCoinInfo->ShowInfo(true);
    ShowTwoLook(*m_ReviveVideoButton, videoRevive);
    // Affordable, the coin button keeps the looks the layout gives it.
    if (coins < cost)
        ShowTwoLook(*m_ReviveButton, false);
    ShowDecimal(ComponentAt<engine::Label>(*m_ReviveButton, {0, 1}), cost);
    ShowDecimal(ComponentAt<engine::Label>(*m_ReviveButton, {1, 1}), cost);
    ComponentAt<engine::Animator>(*m_ReviveMenu, {}).Play("ReviveMenuEntrance");
}

void GameGUIController::ClearScene() {
    m_Score->Object().SetActive(false);
    m_Coin->Object().SetActive(false);
    m_Makivara->SetActive(false);
    m_Torii->SetActive(false);
    Planks.front()->Parent()->SetActive(false);
}

void GameGUIController::HandleReviveMenu(bool _Show) {
    m_ReviveMenu->SetActive(_Show);
}

} // namespace Tessarin
