/*
 * Lists the advert controller's operations for the engine's registry under their method names and
 * passes the deployment settings on to it, which must happen before a controller awakes.
 */
#include "ads/RegisterAds.h"

#include "ads/AdsManager.h"
#include "engine/Registry.h"

namespace Tessarin {

void RegisterAds(engine::Registry& registry) {
    BEHAVIOUR(registry, AdsManager)
        .OP(ShowRewardVideo)
        .OP(ShowBanner)
        .OP(HandleOnBannerLoaded)
        .OP(HandleRewardedAdClosed)
        .OP(HandleRewardedVideoRoutine)
        .OP(FailedMainMenu)
        .OP(FailedGameMenu)
        .OP(FailedVideoMES);
}

void ConfigureAds(const config::Settings& settings) {
    AdsManager::Configure(settings);
}

} // namespace Tessarin
