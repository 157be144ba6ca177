#include "gameplay/PlayAdverts.h"

#include "ads/AdsManager.h"
#include "profile/InventoryController.h"

namespace Tessarin {

void HideBannerForNoAdsPlayer() {
    // Only the advert-free profile loses the banner; it does nothing before the banner has loaded.
    const auto& profile = InventoryController::m_GameData;
    if (!profile || !profile->m_NoAds)
        return;
    if (AdsManager* ads = AdsManager::Instance.Get())
        ads->ShowBanner(false);
}

bool IsRewardedVideoReady() {
    AdsManager* ads = AdsManager::Instance.Get();
    return ads && ads->IsRewardedVideoAvailable();
}

} // namespace Tessarin
