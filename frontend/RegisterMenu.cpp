/*
 * Registers the main menu and its loading dots as behaviours, together with the operations listed
 * for each.
 */
#include "frontend/RegisterMenu.h"

#include "engine/Registry.h"
#include "frontend/Loading.h"
#include "frontend/MainMenuGUIController.h"

namespace Tessarin {

void RegisterMenu(engine::Registry& registry) {
    // Besides the button handlers, the list holds steps the menu schedules itself: Play invokes
    // InvokedLoading, which 0.5 s later leads to InvokedOpenLevel.
    BEHAVIOUR(registry, MainMenuGUIController)
        .OP(StartUp)
        .OP(CleanPreviousData)
        .OP(Play)
        .OP(OnFreeCoinButtonClicked)
        .OP(OnOfferWallButtonClicked)
        .OP(OpenGC)
        .OP(MusicSwitcher)
        .OP(ShowLootMenu)
        .OP(SetMESTournament)
        .OP(OnUpdateButtonClicked)
        .OP(PlayButtonClick)
        .OP(PlayLeftButtonHit)
        .OP(PlayRightButtonHit)
        .OP(PlayMainMenuExit)
        .OP(PlayMainMenuEntrance)
        .OP(InvokedOpenFreeCoin)
        .OP(UpdateGame)
        .OP(ShowTotemButton)
        .OP(InvokedLoading)
        .OP(InvokedOpenLevel);
    BEHAVIOUR(registry, Loading).OP(AddDot);
}

} // namespace Tessarin
