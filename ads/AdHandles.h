#pragma once
// The advertising service's banner and rewarded video as the advert controller holds them; the state
// dump shows each as its ad unit id, or null when there is none.
#include <memory>
#include <string>

#include "engine/Reflection.h"
#include "platform/Ads.h"

namespace Tessarin {

struct BannerView {
    std::shared_ptr<platform::Banner> banner;
    std::string adUnitId;

    void Fields(engine::FieldVisitor& v) { FIELD(adUnitId); }
};

struct RewardedAd {
    std::shared_ptr<platform::RewardedVideo> video;
    std::string adUnitId;

    void Fields(engine::FieldVisitor& v) { FIELD(adUnitId); }
};

} // namespace Tessarin
