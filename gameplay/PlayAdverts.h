#pragma once
// Where the play screen asks the advert controller about its banner and its rewarded video.

namespace Tessarin {

// A player who bought the advert-free profile sees no banner on the play screen.
void HideBannerForNoAdsPlayer();

// A rewarded video is loaded and can be shown now.
bool IsRewardedVideoReady();

} // namespace Tessarin
