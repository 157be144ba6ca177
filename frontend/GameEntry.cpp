/*
 * Connects the game to the engine: it lists the screens, registers the classes, passes deployment
 * settings to the class-wide state and can load the profile by itself. ConfigureGame and OnLaunch
 * overlap but are not interchangeable, since each sets up something the other leaves alone.
 */
#include "frontend/GameEntry.h"

#include "ads/RegisterAds.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "frontend/RegisterFrontendCues.h"
#include "frontend/RegisterMenu.h"
#include "gameplay/GameProps.h"
#include "gameplay/RegisterGameplay.h"
#include "online/GameServiceIds.h"
#include "online/MES_DeepLinkManager.h"
#include "online/RegisterDeepLinks.h"
#include "online/RegisterOnline.h"
#include "profile/InventoryController.h"
#include "profile/RegisterProfile.h"
#include "rewards/RegisterRewards.h"

namespace Tessarin {

const std::vector<std::pair<int, std::string>>& GameScreens() {
    // Built on the first call and kept for the process, so the returned reference stays valid.
    static const std::vector<std::pair<int, std::string>> screens = {{0, "menu.json"}, {1, "play.json"}};
    return screens;
}

bool ReadsSavedDates(int screen) {
    return screen == 0;
}

void RegisterGameClasses(engine::Registry& registry) {
    CLASS_WIDE(registry, GameProps).OP(QuitNative).OP(PlayMESLMatch).OP(PlayRegularMatch);
    RegisterProfile(registry);
    RegisterGameplay(registry);
    RegisterFrontendCues(registry);
    RegisterOnline(registry);
    RegisterAds(registry);
    RegisterMenu(registry);
    RegisterRewards(registry);
    MES::RegisterDeepLinks(registry);
}

void ConfigureGame(const config::Settings& settings) {
    // Passes the current culture back in, so applying settings outside a launch brings in no new
    // one.
    GameProps::Configure(settings, GameProps::m_LocalCulture);
    ConfigureAds(settings);
    MES::MES_DeepLinkManager::Configure(settings);
}

void OnLaunch(engine::Engine&, const config::Settings& settings, const std::string& deviceCulture) {
    // Here the culture comes from the device. Ads are not configured on this path, only in
    // ConfigureGame.
    GameProps::Configure(settings, deviceCulture);
    GameServiceIds::Configure(settings);
    MES::MES_DeepLinkManager::Configure(settings);
}

void LoadProfileOnly(engine::Engine&) {
    // A profile already in memory is kept, so progress not yet saved is not replaced by a reload.
    if (!InventoryController::m_GameData)
        InventoryController::Load();
}

} // namespace Tessarin
