// The main menu's buttons, the menu character's punches and the delayed follow-ups.
#include "ads/AdsManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frontend/MainMenuGUIController.h"
#include "gameplay/GameProps.h"
#include "online/GameServicesController.h"
#include "platform/LinkOpener.h"
#include "platform/Services.h"

namespace Tessarin {

namespace {
// Buttons give their feedback at once and do their real work this much later.
constexpr double kFollowUpDelay = 0.5;
constexpr int kPlayScreen = 1;
} // namespace

void MainMenuGUIController::Play() {
    if (m_LoadingPanel->IsShown())
        return;
    PlayRightButtonHit();
    m_TotemButton->SetActive(false);
    engine::ObjectRef(m_ActivePanel->Find(GiftsButton))->SetActive(false);
    PlayMainMenuExit();
    Invoke(&MainMenuGUIController::InvokedLoading, kFollowUpDelay);
}

void MainMenuGUIController::PlayLeftButtonHit() {
    m_RightHand->Play("Hit");
    m_VFXController->PlayLeftWoodPlankHitPS();
    m_SFXController->PlayWoodPlankHit();
    m_SFXController->PlayWoodPlankBreak();
}

void MainMenuGUIController::PlayRightButtonHit() {
    m_LeftHand->Play("Hit");
    m_VFXController->PlayRightWoodPlankHitPS();
    m_SFXController->PlayWoodPlankHit();
    m_SFXController->PlayWoodPlankBreak();
}

void MainMenuGUIController::PlayMainMenuExit() {
    PanelAnimator().Play(ExitState);
}

void MainMenuGUIController::PlayMainMenuEntrance() {
    PanelAnimator().Play(EntranceState);
}

void MainMenuGUIController::OnFreeCoinButtonClicked() {
    PlayLeftButtonHit();
    Invoke(&MainMenuGUIController::InvokedOpenFreeCoin, kFollowUpDelay);
}

void MainMenuGUIController::InvokedOpenFreeCoin() {
    m_LoadingPanel->SetActive(false);
    AdsManager::Instance->ShowRewardVideo(EAdsZone::freeCoin);
}

void MainMenuGUIController::OnOfferWallButtonClicked() {
    // There is no offer wall in this game: the button only clicks.
    m_SFXController->PlayButtonClick();
}

void MainMenuGUIController::OpenGC() {
    m_SFXController->PlayButtonClickExt();
    if (GameServicesController* services = GameServicesController::instance.Get())
        services->ShowLeaderBoard();
}

void MainMenuGUIController::MusicSwitcher() {
    if (m_LoadingPanel->IsShown())
        return;
    // Switched first, so turning sound off is silent and turning it on is heard.
    m_SFXController->SoundOnOff(*m_SoundMenu, false);
    m_SFXController->PlayButtonClick();
}

void MainMenuGUIController::ShowLootMenu(bool _Show) {
    m_SFXController->PlayButtonClick();
    m_LootMenu->SetActive(_Show);
}

void MainMenuGUIController::SetMESTournament() {
    GameProps::m_IsMESTournament = true;
    InvokedLoading();
}

void MainMenuGUIController::OnUpdateButtonClicked() {
    // The store page opens once the click has been heard.
    Invoke(&MainMenuGUIController::UpdateGame, m_SFXController->PlayButtonClick());
}

void MainMenuGUIController::UpdateGame() {
    LinkService().Open(GameProps::GetStoreLink());
}

void MainMenuGUIController::PlayButtonClick() {
    m_SFXController->PlayButtonClickExt();
}

void MainMenuGUIController::ShowTotemButton() {
    m_TotemButton->SetActive(true);
}

void MainMenuGUIController::InvokedLoading() {
    m_LoadingPanel->SetActive(true);
    Invoke(&MainMenuGUIController::InvokedOpenLevel, kFollowUpDelay);
}

void MainMenuGUIController::InvokedOpenLevel() {
    GetEngine().LoadScreen(kPlayScreen);
}

platform::LinkOpener& MainMenuGUIController::LinkService() {
    return *GetEngine().Services().links;
}

} // namespace Tessarin
