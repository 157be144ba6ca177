#pragma once
// The advertising service of a scripted run: every answer comes in the frame after the call, as the
// script says (loads fill or not, banners load or fail, a shown video pays and closes, closes early or
// fails to show), and every call is recorded. A replay of a recorded session instead holds every
// request until the script gives its answer, in the frame the session had it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ads.h"

namespace engine {
class Engine;
}

namespace headless {

// What the script has said so far; read at the moment of each call.
struct AdAnswers {
    enum class Video { Reward, Close, Fail };
    bool videosLoad = true;
    Video shownVideo = Video::Reward;
    bool bannersLoad = true;
    // Requests wait for the Answer calls (a recorded session's replay) instead.
    bool heldForScript = false;
};

struct AdCall {
    std::string op; // init, loadVideo, showVideo, loadBanner, showBanner, hideBanner, destroyBanner
    std::optional<std::string> zone; // what a shown video was for
};

class ScriptedAds : public platform::Ads {
public:
    ScriptedAds(engine::Engine& engine, const AdAnswers& answers) : engine_(engine), answers_(answers) {}

    void Initialize(const platform::AdsOptions& options, std::function<void()> onComplete) override;
    std::shared_ptr<platform::Banner> CreateBanner(const std::string& adUnitId,
                                                   platform::BannerPosition position) override;
    void LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) override;

    const std::vector<AdCall>& Calls() const { return calls_; }
    // Where the banner is, while one has loaded and is neither hidden nor destroyed.
    std::optional<platform::BannerPosition> BannerOnScreen() const;

    // Held answers, each delivered in the next frame, to the oldest request waiting for it; false when
    // none waits.
    enum class Shown { Reward, Closed, Failed };
    bool AnswerInit();
    bool AnswerBanner(bool loads);
    bool AnswerVideoLoad(bool fills);
    // The video shown last: its reward, its close, or its failure to show.
    bool AnswerShown(Shown what);

private:
    class Banner;
    class Video;
    void Record(std::string op, std::optional<std::string> zone = std::nullopt);

    engine::Engine& engine_;
    const AdAnswers& answers_;
    std::vector<AdCall> calls_;
    std::vector<std::weak_ptr<Banner>> banners_;
    std::deque<std::function<void()>> heldInits_;
    std::deque<std::weak_ptr<Banner>> heldBanners_;
    std::deque<VideoLoaded> heldLoads_;
    std::weak_ptr<Video> heldShown_;
    std::function<void(const platform::AdReward&)> heldReward_;
};

} // namespace headless
