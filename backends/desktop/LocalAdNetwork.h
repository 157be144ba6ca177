#pragma once
// An ad network that runs entirely on this machine, so that every advert path of the game can be
// played by hand: a banner strip and full-screen rewarded "videos" with a countdown and a close control.
// How often loads fill, how long they take, how often a video fails to show and how long a loaded
// video stays fresh are options (from the deployment settings). Watching a video to the end of its countdown
// earns the reward; closing it earlier earns nothing. A video on screen does not pause the app: game time
// goes on under it.
//
// The network draws nothing itself: the window's renderer reads View() each frame and draws it over
// the game, and hands every tap to Tap() before the game sees it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Ads.h"

namespace engine {
class Engine;
}

namespace desktop {

class LocalAdNetwork : public platform::Ads {
public:
    struct Options {
        double fill = 1;          // chance that a rewarded video load fills, 0..1
        double bannerFill = 1;    // chance that a banner load fills, 0..1
        double loadDelay = 1;     // seconds from a load request to its answer
        double failToShow = 0;    // chance that a shown video fails to show, 0..1
        double videoSeconds = 5;  // the countdown of a video
        double expirySeconds = 0; // how long a loaded video can be shown; 0 is for ever
        // What a video tells the player it is for, by placement; one without words says so plainly.
        std::map<std::string, std::string, std::less<>> offers = {};
    };

    // In window pixels, y down.
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    };

    // What the renderer draws over the game, for a window of the given size.
    struct View {
        bool banner = false;
        Rect bannerRect;
        std::string bannerText;
        bool video = false;      // a video covers the whole window, and takes every tap
        Rect closeRect;          // the close control, drawn as a cross
        std::string videoTitle;  // what the video is shown for, in the player's words
        std::string videoStatus; // the countdown, or that the reward is earned
        double secondsLeft = 0;  // of the countdown
        bool rewardEarned = false;
    };

    // Answers are posted to the engine; the network must live as long as the engine runs frames.
    LocalAdNetwork(engine::Engine& engine, const Options& options, uint64_t seed);

    void Initialize(const platform::AdsOptions& options, std::function<void()> onComplete) override;
    std::shared_ptr<platform::Banner> CreateBanner(const std::string& adUnitId,
                                                   platform::BannerPosition position) override;
    void LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) override;

    View ViewFor(int windowWidth, int windowHeight) const;
    // The same into a view the caller keeps, allocating nothing once its texts have grown.
    void FillView(int windowWidth, int windowHeight, View& view) const;
    // The banner strip as this network draws it in a window of the given size.
    static void PutBanner(View& view, int windowWidth, int windowHeight, platform::BannerPosition position);
    // A tap at a window position; true when an advert took it (the game must not get it then).
    bool Tap(float x, float y, int windowWidth, int windowHeight);
    // While a video is on screen the game gets no input at all (keys included).
    bool CoversWindow() const { return showing_ != nullptr; }

private:
    class Banner;
    class Video;
    struct Pending {
        double due;
        std::function<void()> answer;
    };
    void Poll();
    void After(double seconds, std::function<void()> answer);
    bool Chance(double probability);
    double Now() const;
    std::shared_ptr<Banner> VisibleBanner() const;

    engine::Engine& engine_;
    Options options_;
    std::mt19937_64 random_;
    std::vector<Pending> pending_;
    std::vector<std::weak_ptr<Banner>> banners_;
    std::shared_ptr<Video> showing_;
    std::string showingFor_;
    double shownAt_ = 0;
    std::function<void(const platform::AdReward&)> onReward_;
    bool rewardEarned_ = false;
};

} // namespace desktop
