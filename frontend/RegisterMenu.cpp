#include "frontend/RegisterMenu.h"

#include "engine/Registry.h"
#include "frontend/Loading.h"
#include "frontend/MainMenuGUIController.h"

namespace Tessarin {

void RegisterMenu(engine::Registry& registry) {
    using M = MainMenuGUIController;
    registry.AddBehaviour<M>("MainMenuGUIController")
        .Op("StartUp", &M::StartUp)
        .Op("CleanPreviousData", &M::CleanPreviousData)
        .Op("Play", &M::Play)
        .Op("OnFreeCoinButtonClicked", &M::OnFreeCoinButtonClicked)
        .Op("OnOfferWallButtonClicked", &M::OnOfferWallButtonClicked)
        .Op("OpenGC", &M::OpenGC)
        .Op("MusicSwitcher", &M::MusicSwitcher)
        .Op("ShowLootMenu", &M::ShowLootMenu)
        .Op("SetMESTournament", &M::SetMESTournament)
        .Op("OnUpdateButtonClicked", &M::OnUpdateButtonClicked)
        .Op("PlayButtonClick", &M::PlayButtonClick)
        .Op("PlayLeftButtonHit", &M::PlayLeftButtonHit)
        .Op("PlayRightButtonHit", &M::PlayRightButtonHit)
        .Op("PlayMainMenuExit", &M::PlayMainMenuExit)
        .Op("PlayMainMenuEntrance", &M::PlayMainMenuEntrance)
        .Op("InvokedOpenFreeCoin", &M::InvokedOpenFreeCoin)
        .Op("UpdateGame", &M::UpdateGame)
        .Op("ShowTotemButton", &M::ShowTotemButton)
        .Op("InvokedLoading", &M::InvokedLoading)
        .Op("InvokedOpenLevel", &M::InvokedOpenLevel);
    registry.AddBehaviour<Loading>("Loading").Op("AddDot", &Loading::AddDot);
}

} // namespace Tessarin
