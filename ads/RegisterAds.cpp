#include "ads/RegisterAds.h"

#include "ads/AdsManager.h"
#include "engine/Registry.h"

namespace Tessarin {

void RegisterAds(engine::Registry& registry) {
    registry.AddBehaviour<AdsManager>("AdsManager")
        .Op("ShowRewardVideo", &AdsManager::ShowRewardVideo)
        .Op("ShowBanner", &AdsManager::ShowBanner)
        .Op("HandleOnBannerLoaded", &AdsManager::HandleOnBannerLoaded)
        .Op("HandleRewardedAdClosed", &AdsManager::HandleRewardedAdClosed)
        .Op("HandleRewardedVideoRoutine", &AdsManager::HandleRewardedVideoRoutine)
        .Op("FailedMainMenu", &AdsManager::FailedMainMenu)
        .Op("FailedGameMenu", &AdsManager::FailedGameMenu)
        .Op("FailedVideoMES", &AdsManager::FailedVideoMES);
}

void ConfigureAds(const config::Settings& settings) {
    AdsManager::Configure(settings);
}

} // namespace Tessarin
