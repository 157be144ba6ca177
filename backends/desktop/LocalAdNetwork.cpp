/*
 * Plays the part of an ad network on the engine's real-time clock. Requests queue their answers
 * with After, and Poll, registered with the engine, posts those that are due; load answers draw
 * from a seeded generator to decide whether they fill. The video on screen is held in showing_
 * with its start time and reward callback beside it: Poll ends its countdown, FillView describes
 * it to the renderer and a tap on the close control ends it. Banners and videos keep a plain
 * reference to the network, which must outlive their use.
 */
#include "backends/desktop/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Engine.h"

namespace desktop {

namespace {
// Absorbs rounding when times are added and compared: an answer due at 1.0 counts as due at
// 0.9999999999.
constexpr double kTolerance = 1e-9;
constexpr const char* kNoFill = "No fill";
constexpr const char* kNoAdUnit = "No ad unit id";
constexpr const char* kUnnamedOffer = "Watch to earn your reward";
} // namespace

class LocalAdNetwork::Banner : public platform::Banner, public std::enable_shared_from_this<Banner> {
public:
    Banner(LocalAdNetwork& network, std::string adUnitId, platform::BannerPosition position)
        : network_(network), adUnitId_(std::move(adUnitId)), position_(position) {}

    void Load() override {
        network_.After(network_.options_.loadDelay, [self = weak_from_this()] {
            // Only a weak pointer waits in the queue, so a banner the game has dropped gets no
            // answer. The lock then keeps it alive through its own callback.
            auto banner = self.lock();
            if (!banner || banner->destroyed_)
                return;
            LocalAdNetwork& network = banner->network_;
            // An empty ad unit id fails before any random number is drawn.
            if (!banner->adUnitId_.empty() && network.Chance(network.options_.bannerFill)) {
                banner->loaded_ = true;
                if (banner->onLoaded)
                    banner->onLoaded();
            } else if (banner->onFailedToLoad) {
                banner->onFailedToLoad(platform::AdError{banner->adUnitId_.empty() ? kNoAdUnit : kNoFill});
            }
        });
    }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    // Final, as OnScreen stays false whatever is called later. Clearing the callbacks also frees
    // what they captured, which may include the banner itself.
    void Destroy() override {
        destroyed_ = true;
        onLoaded = nullptr;
        onFailedToLoad = nullptr;
    }

    bool OnScreen() const { return loaded_ && visible_ && !destroyed_; }
    platform::BannerPosition Position() const { return position_; }

private:
    LocalAdNetwork& network_;
    std::string adUnitId_;
    platform::BannerPosition position_;
    bool loaded_ = false;
    // Starts true, so a banner appears as soon as it is loaded unless Hide was called.
    bool visible_ = true;
    bool destroyed_ = false;
};

class LocalAdNetwork::Video : public platform::RewardedVideo, public std::enable_shared_from_this<Video> {
public:
    explicit Video(LocalAdNetwork& network) : network_(network), loadedAt_(network.Now()) {}

    bool CanShowNow() const override { return !shown_ && !Expired(); }

    void Show(const std::string& placement,
              std::function<void(const platform::AdReward&)> onReward) override {
        std::shared_ptr<Video> self = shared_from_this();
        const char* failure = nullptr;
        // The first reason that applies is the one reported, and the random draw is made only when
        // the others do not apply.
        if (shown_)
            failure = "The video was shown before";
        else if (Expired())
            failure = "The video has expired";
        else if (network_.showing_)
            failure = "Another video is on screen";
        else if (network_.Chance(network_.options_.failToShow))
            failure = "The local ad network could not show the video";
        // Set on failure too: a single attempt uses the video up.
        shown_ = true;
        if (failure) {
            // Queued rather than called, so the handler never runs inside Show; self keeps the
            // video alive until then.
            network_.After(0, [self, failure] {
                if (self->onFailedToShow)
                    self->onFailedToShow(platform::AdError{failure});
            });
            return;
        }
        // The network shares ownership from here, so the video stays on screen even if the game
        // drops its pointer.
        network_.showing_ = self;
        network_.showingFor_ = placement;
        network_.shownAt_ = network_.Now();
        network_.onReward_ = std::move(onReward);
        network_.rewardEarned_ = false;
    }

    void Close() {
        // Tap has already taken the video out of showing_, so this captured pointer keeps it alive
        // until onClosed has run.
        network_.After(0, [self = shared_from_this()] {
            if (self->onClosed)
                self->onClosed();
        });
    }

private:
    // Zero or less means no expiry. A video loaded at 10 s with an expiry of 30 s can no longer be
    // shown from 40 s on.
    bool Expired() const {
        const double expiry = network_.options_.expirySeconds;
        return expiry > 0 && network_.Now() - loadedAt_ >= expiry - kTolerance;
    }

    LocalAdNetwork& network_;
    double loadedAt_;
    bool shown_ = false;
};

LocalAdNetwork::LocalAdNetwork(engine::Engine& engine, const Options& options, uint64_t seed)
    : engine_(engine), options_(options), random_(seed) {
    engine_.AddPoller([this] { Poll(); });
}

double LocalAdNetwork::Now() const {
    return engine_.GetTime().real;
}

bool LocalAdNetwork::Chance(double probability) {
    // The distribution requires a probability within 0..1, so an option outside that range is
    // clamped.
    return std::bernoulli_distribution(std::clamp(probability, 0.0, 1.0))(random_);
}

void LocalAdNetwork::After(double seconds, std::function<void()> answer) {
    pending_.push_back(Pending{Now() + std::max(0.0, seconds), std::move(answer)});
}

// At the start of every frame: the answers that are due, and the end of a video's countdown. They are
// posted from here, so they reach the game in this frame's platform events.
void LocalAdNetwork::Poll() {
    const double now = Now();
    const auto waits = [now](const Pending& p) { return p.due > now + kTolerance; };
    // Most frames have none due: those move nothing (a stable partition takes a buffer each time).
    if (!std::all_of(pending_.begin(), pending_.end(), waits)) {
        std::vector<Pending> due;
        // Waiting answers move to the front and due ones behind split, both in the order they were
        // requested. With due times 5, 2, 1 and now at 2, the 5 stays and the others are posted as
        // 2, then 1.
        auto split = std::stable_partition(pending_.begin(), pending_.end(), waits);
        std::move(split, pending_.end(), std::back_inserter(due));
        pending_.erase(split, pending_.end());
        for (Pending& p : due)
            engine_.PostServiceAnswer(std::move(p.answer));
    }

    if (showing_ && !rewardEarned_ && now - shownAt_ >= options_.videoSeconds - kTolerance) {
        rewardEarned_ = true;
        // The callback is copied, so closing the video after this point does not take back a
        // reward already posted.
        engine_.PostServiceAnswer([onReward = onReward_] {
            if (onReward)
                onReward(platform::AdReward{"coins", 1});
        });
    }
}

void LocalAdNetwork::Initialize(const platform::AdsOptions&, std::function<void()> onComplete) {
    // Everything here already happens on the main thread, and a desktop window is never paused for an
    // advert, so neither option changes anything.
    After(0, std::move(onComplete));
}

std::shared_ptr<platform::Banner> LocalAdNetwork::CreateBanner(const std::string& adUnitId,
                                                               platform::BannerPosition position) {
    auto banner = std::make_shared<Banner>(*this, adUnitId, position);
    banners_.push_back(banner);
    return banner;
}

void LocalAdNetwork::LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) {
    const bool named = !adUnitId.empty();
    // Whether the load fills is decided when the answer runs, not at the request. The video is
    // made then too, so its expiry does not count the load delay.
    After(options_.loadDelay, [this, named, onLoaded = std::move(onLoaded)] {
        if (named && Chance(options_.fill))
            onLoaded(std::make_shared<Video>(*this), std::nullopt);
        else
            onLoaded(nullptr, platform::AdError{named ? kNoFill : kNoAdUnit});
    });
}

std::shared_ptr<LocalAdNetwork::Banner> LocalAdNetwork::VisibleBanner() const {
    // Searched from the newest, so of several banners on screen the one created last is drawn.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto banner = it->lock(); banner && banner->OnScreen())
            return banner;
    return nullptr;
}

LocalAdNetwork::View LocalAdNetwork::ViewFor(int windowWidth, int windowHeight) const {
    View view;
    FillView(windowWidth, windowHeight, view);
    return view;
}

void LocalAdNetwork::PutBanner(View& view, int windowWidth, int windowHeight,
                               platform::BannerPosition position) {
    const auto w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    // A 320 x 50 strip scaled to the window's width, never more than an eighth of its height.
    const float height = std::min(w * 50 / 320, h / 8);
    // In a window of 1280 x 720 the height is the smaller of 200 and 90, so a bottom strip starts
    // at y = 630.
    const float top = position == platform::BannerPosition::Top ? 0 : h - height;
    view.banner = true;
    view.bannerRect = Rect{0, top, w, height};
    view.bannerText.assign("Local ad network: test banner");
}

void LocalAdNetwork::FillView(int windowWidth, int windowHeight, View& view) const {
    const auto w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    // Texts are assigned in place, so a view kept from frame to frame allocates nothing.
    view.banner = false;
    // Only the flags and the seconds are reset; rectangles and texts may be left from an earlier
    // frame and count only while their flag is set.
    view.video = false;
    view.rewardEarned = false;
    view.secondsLeft = 0;
    if (auto banner = VisibleBanner())
        PutBanner(view, windowWidth, windowHeight, banner->Position());
    if (showing_) {
        // A 1280 x 720 window gives a side of 72 and a margin of 24, which puts the control's
        // corner at (1184, 24).
        const float side = std::max(32.0f, std::min(w, h) / 10);
        const float margin = side / 3;
        view.video = true;
        view.closeRect = Rect{w - margin - side, margin, side, side};
        auto offer = options_.offers.find(showingFor_);
        view.videoTitle.assign(
            offer == options_.offers.end() || offer->second.empty() ? kUnnamedOffer : offer->second.c_str());
        // Stays at 0 after the countdown, as the video remains until it is closed.
        view.secondsLeft = std::max(0.0, options_.videoSeconds - (Now() - shownAt_));
        view.rewardEarned = rewardEarned_;
        if (rewardEarned_) {
            view.videoStatus.assign("Reward earned");
        } else {
            char seconds[16];
            // Rounded up, so 4.2 seconds left reads as 5.
            std::snprintf(seconds, sizeof(seconds), "%d", static_cast<int>(std::ceil(view.secondsLeft)));
            view.videoStatus.assign("Reward in ").append(seconds).append(" s");
        }
    }
}

bool LocalAdNetwork::Tap(float x, float y, int windowWidth, int windowHeight) {
    // Built by the same code the renderer's view comes from, so taps are tested against the
    // rectangles drawn for that window size.
    const View view = ViewFor(windowWidth, windowHeight);
    if (view.video) {
        if (view.closeRect.Contains(x, y)) {
            // The move empties showing_ at once: input is free again before onClosed arrives, and
            // Poll can no longer grant the reward.
            std::shared_ptr<Video> video = std::move(showing_);
            onReward_ = nullptr;
            video->Close();
        }
        return true;
    }
    return view.banner && view.bannerRect.Contains(x, y);
}

} // namespace desktop
