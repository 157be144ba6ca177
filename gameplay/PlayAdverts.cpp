#include "gameplay/PlayAdverts.h"

namespace Tessarin {

// The advert controller plugs in here. When it exists: hide its banner if the profile's m_NoAds is set
// and the banner is showing, and answer whether its rewarded video is ready. It is not part of the game
// yet, so no banner is showing and no video is ever ready.
void HideBannerForNoAdsPlayer() {}

bool IsRewardedVideoReady() {
    return false;
}

} // namespace Tessarin
