/*
 * Plays the ad service from a script: calls are logged, and their results are posted through the
 * engine, so callbacks run after the call has returned. With heldForScript set, initialisations,
 * banner loads, video loads and video shows wait in the service until the matching Answer method
 * releases them. Banners and held videos are kept here only through weak pointers, so the caller's
 * handle decides how long they live. Banners and videos keep a plain reference to the service,
 * which has to outlive them.
 */
#include "backends/headless/ScriptedAds.h"

#include <memory>
#include <utility>

#include "engine/Engine.h"

namespace headless {

namespace {
constexpr const char* kNoFill = "No fill";
constexpr const char* kNotShown = "The video could not be shown";
constexpr const char* kShownBefore = "The video was shown before";
} // namespace

// A banner's visibility is worked out from three flags, so Load, Show and Hide may come in
// different orders. Shared ownership is required, since Load takes a weak pointer to the object
// itself.
class ScriptedAds::Banner : public platform::Banner, public std::enable_shared_from_this<Banner> {
public:
    Banner(ScriptedAds& ads, platform::BannerPosition position) : ads_(ads), position_(position) {}

    void Load() override {
        ads_.Record("loadBanner");
        // The queue holds a weak pointer, so a waiting request does not keep alive a banner the
        // game has let go.
        if (ads_.answers_.heldForScript) {
            ads_.heldBanners_.push_back(weak_from_this());
            return;
        }
        Answer(ads_.answers_.bannersLoad);
    }
    // Used both by Load and by the service's AnswerBanner, so immediate and held loads end the
    // same way.
    void Answer(bool loads) {
        ads_.engine_.PostServiceAnswer([self = weak_from_this(), loads] {
            auto banner = self.lock();
            // The banner may have been released or destroyed between the post and this call; then
            // neither callback runs.
            if (!banner || banner->destroyed_)
                return;
            // Set before the callbacks, so BannerOnScreen is already right inside them. A failed
            // reload also clears the flag and takes the banner off screen.
            banner->loaded_ = loads;
            if (loads && banner->onLoaded)
                banner->onLoaded();
            else if (!loads && banner->onFailedToLoad)
                banner->onFailedToLoad(platform::AdError{kNoFill});
        });
    }
    void Show() override {
        ads_.Record("showBanner");
        hidden_ = false;
    }
    void Hide() override {
        ads_.Record("hideBanner");
        hidden_ = true;
    }
    void Destroy() override {
        ads_.Record("destroyBanner");
        destroyed_ = true;
    }

    // Show is not needed for a first appearance: hidden_ starts false, so a successful load is
    // enough. After Hide, a load alone does not bring the banner back.
    bool OnScreen() const { return loaded_ && !hidden_ && !destroyed_; }
    platform::BannerPosition Position() const { return position_; }

private:
    ScriptedAds& ads_;
    platform::BannerPosition position_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

// A video can be shown once. Show picks the outcome, and Close and FailToShow pass it to whichever
// callbacks are set by then.
class ScriptedAds::Video : public platform::RewardedVideo, public std::enable_shared_from_this<Video> {
public:
    explicit Video(ScriptedAds& ads) : ads_(ads) {}

    bool CanShowNow() const override { return !shown_; }

    void Show(const std::string& placement,
              std::function<void(const platform::AdReward&)> onReward) override {
        ads_.Record("showVideo", placement);
        // The posted answers capture this strong pointer, so the video lives until they have run
        // even if the game drops its own.
        std::shared_ptr<Video> self = shared_from_this();
        // Held shows share one slot: a newer show replaces the waiting video and its reward
        // callback. The slot is weak, so the game has to keep the video for AnswerShown to find
        // it.
        if (ads_.answers_.heldForScript) {
            ads_.heldShown_ = self;
            ads_.heldReward_ = std::move(onReward);
            shown_ = true;
            return;
        }
        if (shown_) {
            ads_.engine_.PostServiceAnswer([self] { self->FailToShow(kShownBefore); });
            return;
        }
        // Spent before the outcome is known, so a show that fails still leaves CanShowNow false.
        shown_ = true;
        switch (ads_.answers_.shownVideo) {
        case AdAnswers::Video::Reward:
            // The reward in the next frame, the close in the frame after.
            ads_.engine_.PostServiceAnswer([self, onReward = std::move(onReward)] {
                // The close is posted from inside the reward's answer, which puts it one frame
                // later and keeps the reward ahead of onClosed.
                onReward(platform::AdReward{"coins", 1});
                self->ads_.engine_.PostServiceAnswer([self] { self->Close(); });
            });
            break;
        case AdAnswers::Video::Close:
            ads_.engine_.PostServiceAnswer([self] { self->Close(); });
            break;
        case AdAnswers::Video::Fail:
            ads_.engine_.PostServiceAnswer([self] { self->FailToShow(kNotShown); });
            break;
        }
    }

    void Close() {
        if (onClosed)
            onClosed();
    }
    void FailToShow(const char* message) {
        if (onFailedToShow)
            onFailedToShow(platform::AdError{message});
    }

private:
    ScriptedAds& ads_;
    bool shown_ = false;
};

void ScriptedAds::Record(std::string op, std::optional<std::string> zone) {
    calls_.push_back(AdCall{std::move(op), std::move(zone)});
}

void ScriptedAds::Initialize(const platform::AdsOptions&, std::function<void()> onComplete) {
    Record("init");
    if (answers_.heldForScript) {
        heldInits_.push_back(std::move(onComplete));
        return;
    }
    engine_.PostServiceAnswer(std::move(onComplete));
}

std::shared_ptr<platform::Banner> ScriptedAds::CreateBanner(const std::string&,
                                                            platform::BannerPosition position) {
    auto banner = std::make_shared<Banner>(*this, position);
    banners_.push_back(banner);
    return banner;
}

std::optional<platform::BannerPosition> ScriptedAds::BannerOnScreen() const {
    // Newest first, so when two banners are on screen the later one's position is reported.
    // Entries whose banner is gone fail to lock and are skipped.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto banner = it->lock(); banner && banner->OnScreen())
            return banner->Position();
    return std::nullopt;
}

void ScriptedAds::LoadRewardedVideo(const std::string&, VideoLoaded onLoaded) {
    Record("loadVideo");
    if (answers_.heldForScript) {
        heldLoads_.push_back(std::move(onLoaded));
        return;
    }
    if (!answers_.videosLoad) {
        engine_.PostServiceAnswer(
            [onLoaded = std::move(onLoaded)] { onLoaded(nullptr, platform::AdError{kNoFill}); });
        return;
    }
    // The video is created with the request, but the callback receives it later. Once the posted
    // answer is gone, it lives on only if the callback kept the pointer.
    engine_.PostServiceAnswer([onLoaded = std::move(onLoaded), video = std::make_shared<Video>(*this)] {
        onLoaded(video, std::nullopt);
    });
}

bool ScriptedAds::AnswerInit() {
    if (heldInits_.empty())
        return false;
    engine_.PostServiceAnswer(std::move(heldInits_.front()));
    heldInits_.pop_front();
    return true;
}

bool ScriptedAds::AnswerBanner(bool loads) {
    // Banners released while waiting are passed over, so the answer goes to the oldest one still
    // alive. One that was destroyed but is still referenced uses up the answer without a callback.
    while (!heldBanners_.empty()) {
        std::shared_ptr<Banner> banner = heldBanners_.front().lock();
        heldBanners_.pop_front();
        if (banner) {
            banner->Answer(loads);
            return true;
        }
    }
    return false;
}

bool ScriptedAds::AnswerVideoLoad(bool fills) {
    if (heldLoads_.empty())
        return false;
    VideoLoaded onLoaded = std::move(heldLoads_.front());
    heldLoads_.pop_front();
    if (fills)
        engine_.PostServiceAnswer([onLoaded = std::move(onLoaded), video = std::make_shared<Video>(*this)] {
            onLoaded(video, std::nullopt);
        });
    else
        engine_.PostServiceAnswer(
            [onLoaded = std::move(onLoaded)] { onLoaded(nullptr, platform::AdError{kNoFill}); });
    return true;
}

bool ScriptedAds::AnswerShown(Shown what) {
    // Empty when no show is held, when it has already closed or failed, or when the game released
    // the video.
    std::shared_ptr<Video> video = heldShown_.lock();
    if (!video)
        return false;
    switch (what) {
    case Shown::Reward:
        if (!heldReward_)
            return false;
        engine_.PostServiceAnswer([onReward = std::move(heldReward_)] {
            onReward(platform::AdReward{"coins", 1});
        });
        // A moved-from std::function has no guaranteed state, so it is cleared by hand. The video
        // stays held: Reward then Closed both return true, while a second Reward returns false.
        heldReward_ = nullptr;
        break;
    case Shown::Closed:
        engine_.PostServiceAnswer([video] { video->Close(); });
        // Ends the held show, so a reward must be answered before the close; afterwards the calls
        // return false until another video is held.
        heldShown_.reset();
        break;
    case Shown::Failed:
        engine_.PostServiceAnswer([video] { video->FailToShow(kNotShown); });
        heldShown_.reset();
        break;
    }
    return true;
}

} // namespace headless
