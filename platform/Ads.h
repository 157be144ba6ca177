#pragma once
// The advertising service: a banner and rewarded videos, each asked for by ad unit id.
//
// Every answer (initialisation complete, a load result, an earned reward, a closed video, a failure)
// reaches the game on the main thread, in the platform-events phase of a later frame: a provider posts
// it with engine::Engine::PostServiceAnswer and never calls back from inside the call that asked.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct AdError {
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

struct AdsOptions {
    // Raise every advert event on the main thread.
    bool eventsOnMainThread = true;
    // Pause the app while a full-screen advert is displayed (a phone OS setting; iOS only).
    bool pauseAppDuringFullScreenAds = true;
};

enum class BannerPosition { Top, Bottom };

// An anchored adaptive banner, the full width of the screen in portrait. It is on screen as soon as it
// has loaded, until hidden or destroyed.
class Banner {
public:
    virtual ~Banner() = default;
    // A plain request; answered by onLoaded or onFailedToLoad.
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Off screen for good; nothing more is reported for it.
    virtual void Destroy() = 0;

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
};

// A loaded rewarded video. It can be shown once; the next one must be loaded.
class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual bool CanShowNow() const = 0;
    // placement says what the video is shown for (networks report it; test providers record it).
    // onReward is called when the player has earned the reward, before or after onClosed.
    virtual void Show(const std::string& placement, std::function<void(const AdReward&)> onReward) = 0;

    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
};

class Ads {
public:
    virtual ~Ads() = default;

    // onComplete is called once.
    virtual void Initialize(const AdsOptions& options, std::function<void()> onComplete) = 0;
    virtual std::shared_ptr<Banner> CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    // A plain request. Exactly one of video and error is given.
    using VideoLoaded =
        std::function<void(std::shared_ptr<RewardedVideo> video, std::optional<AdError> error)>;
    virtual void LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) = 0;
};

} // namespace platform
