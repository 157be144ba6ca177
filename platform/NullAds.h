#pragma once
// The advertising service of a build or a run that has none: every call writes one line to the log,
// initialisation completes, and nothing ever fills.
#include "platform/Ads.h"

namespace engine {
class Engine;
}

namespace platform {

class NullAds : public Ads {
public:
    explicit NullAds(engine::Engine& engine) : engine_(engine) {}

    void Initialize(const AdsOptions& options, std::function<void()> onComplete) override;
    std::shared_ptr<Banner> CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) override;

private:
    engine::Engine& engine_;
};

} // namespace platform
