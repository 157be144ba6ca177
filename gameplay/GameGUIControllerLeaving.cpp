#include "engine/Engine.h"
#include "gameplay/GameGUIController.h"
#include "gameplay/GameProps.h"
#include "profile/InventoryController.h"

namespace Tessarin {

// Leaving the play screen: a restart or a revive loads it again, the menu button goes to the main
// menu. The loading panel covers the screen until the load, and refuses strikes meanwhile.

namespace {
constexpr double kRestartDelay = 0.5;
constexpr int kMainMenuScreen = 0;
constexpr int kPlayScreen = 1;

// A run that is left behind starts the next one with no coins and the first revive's price.
void EndRunValues() {
    InventoryController::m_GameplayCoins = 0;
    InventoryController::m_ReviveMultiplier = 1.0f;
}
} // namespace

void GameGUIController::Restart() {
    GameProps::m_HasRevivedFromVideo = false;
    GameProps::m_HasRevived = false;
    EndRunValues();
    PlayLeftButtonHit();
    m_LoadingMenu->SetActive(true);
    Invoke(&GameGUIController::InvokedRestart, kRestartDelay);
}

void GameGUIController::InvokedRestart() {
    GetEngine().LoadScreen(kPlayScreen);
}

void GameGUIController::OpenMainMenu() {
    // The revive flags stay: a video revive used in this run is not offered in one started from the menu.
    EndRunValues();
    m_LoadingMenu->SetActive(true);
    // The menu loads once the click has been heard (at once with sound off).
    Invoke(&GameGUIController::InvokedOpenMainMenu, m_SFXController->PlayButtonClick());
}

void GameGUIController::InvokedOpenMainMenu() {
    GetEngine().LoadScreen(kMainMenuScreen);
}

} // namespace Tessarin
