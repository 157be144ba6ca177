#include "gameplay/PlayAdverts.h"

#include "ads/AdsManager.h"

namespace Tessarin {

void HideBannerForNoAdsPlayer() {
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->ShowBanner(false);
}

bool IsRewardedVideoReady() {
    AdsManager* ads = AdsManager::Instance.Get();
    return ads && ads->IsRewardedVideoAvailable();
}

} // namespace Tessarin
