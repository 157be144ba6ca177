#include "engine/Error.h"
#include "engine/GameObject.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "gameplay/PlayAdverts.h"
#include "profile/InventoryController.h"

namespace Tessarin {

// The end of a run begins here: the revive offer opens, or the run is over. The results panels, the
// payout, the best score and the offer's buttons are the game-over work that follows these steps.

void GameGUIController::ShowReviveMenu() {
    if (m_ReviveMenu->ActiveSelf())
        return;
    InvokeShowReviveMenu();
}

void GameGUIController::InvokeShowReviveMenu() {
    if (!InventoryController::m_GameData)
        throw engine::Error("no player profile is loaded");
    ClearScene();
    const int32_t coins = InventoryController::m_GameData->m_CoinCount;
    const int32_t cost = InventoryController::m_ReviveCost();
    const bool videoRevive = IsRewardedVideoReady() && !GameProps::m_HasRevivedFromVideo;
    if (coins >= cost || videoRevive) {
        m_SecondaryCanvasBackground->SetActive(true);
        m_ReviveMenu->SetActive(true);
        GameProps::m_WaitingForRevive = true;
    } else {
        // No way to revive: the run is over.
        GameProps::m_IsGameOver = true;
        GameProps::m_HasRevived = false;
        GameProps::m_WaitingForRevive = false;
    }
}

void GameGUIController::ClearScene() {
    m_Score->Object().SetActive(false);
    m_Coin->Object().SetActive(false);
    m_Makivara->SetActive(false);
    m_Torii->SetActive(false);
    Planks.front()->Parent()->SetActive(false);
}

void GameGUIController::GameOverMES() {
    // A tournament run has no revive; the revive flags stay as they are.
    GameProps::m_IsGameOver = true;
}

} // namespace Tessarin
