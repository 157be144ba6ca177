/*
 * Stands between the game and the inner services: calls go through, and what comes back is written
 * as a line with note_ before the game's own callback runs. HTTP exchanges, banners and videos are
 * replaced by wrappers that the game holds instead of the real ones, while the other services need
 * only their callbacks wrapped.
 */
#include "app/RecordingServices.h"

#include <nlohmann/json.hpp>

#include "app/SessionRecording.h"

namespace app {

std::shared_ptr<platform::HttpExchange> RecordingHttp::Send(platform::HttpRequest request) {
    // Numbered at sending, since answers may come back in another order; the number ties an
    // answer's line to its request.
    const size_t number = sent_++;
    if (watch_.sent)
        watch_.sent(number, request);
    std::shared_ptr<platform::HttpExchange> inner = inner_.Send(std::move(request));
    auto outer = std::make_shared<platform::HttpExchange>();
    // The callback holds the outer exchange, so that stays alive until the answer comes, but it
    // holds this object only by pointer: the wrapper must outlive its pending exchanges.
    auto pass = [this, number, outer](const platform::HttpAnswer& answer) {
        // Dumping the body as JSON quotes it and escapes line breaks, which keeps the note on one
        // line.
        note_("answer http " + std::to_string(number) + " " + std::to_string(answer.status) + " " +
              nlohmann::json(answer.body).dump());
        if (watch_.answered)
            watch_.answered(number, answer);
        outer->Complete(answer);
    };
    // The inner service may have answered within Send. That answer is passed on at once, and the
    // caller receives an exchange that is already complete.
    if (inner->IsDone())
        pass(inner->Answer());
    else
        inner->onComplete = std::move(pass);
    return outer;
}

class RecordingAds::Banner : public platform::Banner {
public:
    Banner(std::shared_ptr<platform::Banner> inner, NoteLine note)
        : inner_(std::move(inner)), note_(std::move(note)) {}

    // The real banner calls back into this one, which it must not keep alive.
    void Attach(const std::shared_ptr<Banner>& self) {
        std::weak_ptr<Banner> weak = self;
        inner_->onLoaded = [weak] {
            // The locked pointer keeps the banner alive through the callback, even if the game
            // drops its last reference there. Once the banner is gone, its events are neither
            // noted nor passed on.
            if (auto banner = weak.lock()) {
                banner->note_("answer ads banner loaded");
                // Looked up when the event comes, so the game may set its callback after the
                // banner was created.
                if (banner->onLoaded)
                    banner->onLoaded();
            }
        };
        inner_->onFailedToLoad = [weak](const platform::AdError& error) {
            if (auto banner = weak.lock()) {
                banner->note_("answer ads banner failed");
                if (banner->onFailedToLoad)
                    banner->onFailedToLoad(error);
            }
        };
    }
    // The game's own calls pass through without a note; only the answers are written.
    void Load() override { inner_->Load(); }
    void Show() override { inner_->Show(); }
    void Hide() override { inner_->Hide(); }
    void Destroy() override { inner_->Destroy(); }

private:
    std::shared_ptr<platform::Banner> inner_;
    NoteLine note_;
};

class RecordingAds::Video : public platform::RewardedVideo {
public:
    Video(std::shared_ptr<platform::RewardedVideo> inner, NoteLine note)
        : inner_(std::move(inner)), note_(std::move(note)) {}

    void Attach(const std::shared_ptr<Video>& self) {
        // Weak for the same reason as in Banner: this object owns the inner video, so a strong
        // pointer in the inner video's callback would close a cycle and neither would be freed.
        std::weak_ptr<Video> weak = self;
        inner_->onClosed = [weak] {
            if (auto video = weak.lock()) {
                video->note_("answer ads shown closed");
                if (video->onClosed)
                    video->onClosed();
            }
        };
        inner_->onFailedToShow = [weak](const platform::AdError& error) {
            if (auto video = weak.lock()) {
                video->note_("answer ads shown failed");
                if (video->onFailedToShow)
                    video->onFailedToShow(error);
            }
        };
    }
    bool CanShowNow() const override { return inner_->CanShowNow(); }
    void Show(const std::string& placement,
              std::function<void(const platform::AdReward&)> onReward) override {
        // The note function is copied into the callback instead of reaching it through this
        // object, so a reward is still noted and delivered if the wrapper has gone by then.
        inner_->Show(placement,
                     [note = note_, onReward = std::move(onReward)](const platform::AdReward& reward) {
                         note("answer ads shown reward");
                         if (onReward)
                             onReward(reward);
                     });
    }

private:
    std::shared_ptr<platform::RewardedVideo> inner_;
    NoteLine note_;
};

void RecordingAds::Initialize(const platform::AdsOptions& options, std::function<void()> onComplete) {
    inner_.Initialize(options, [note = note_, onComplete = std::move(onComplete)] {
        note("answer ads init");
        if (onComplete)
            onComplete();
    });
}

std::shared_ptr<platform::Banner> RecordingAds::CreateBanner(const std::string& adUnitId,
                                                             platform::BannerPosition position) {
    auto banner = std::make_shared<Banner>(inner_.CreateBanner(adUnitId, position), note_);
    // A weak pointer to the wrapper can be made only once a shared one owns it, so this cannot
    // happen in the constructor. It must come before the banner is handed out, or its events would
    // not reach the game.
    banner->Attach(banner);
    return banner;
}

void RecordingAds::LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) {
    inner_.LoadRewardedVideo(adUnitId, [note = note_, onLoaded = std::move(onLoaded)](
                                           std::shared_ptr<platform::RewardedVideo> video,
                                           std::optional<platform::AdError> error) {
        // No video means the load failed: the error goes on to the game unchanged, and there is
        // nothing to wrap.
        if (!video) {
            note("answer ads video nofill");
            onLoaded(nullptr, std::move(error));
            return;
        }
        note("answer ads video filled");
        auto recorded = std::make_shared<Video>(std::move(video), note);
        recorded->Attach(recorded);
        onLoaded(std::move(recorded), std::nullopt);
    });
}

void RecordingAttribution::SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) {
    inner_.SubscribeDeepLink(
        [note = note_, handler = std::move(handler)](const platform::DeepLinkEvent& event) {
            // Indexed by the status's number, so the words must stay in the order of the enum's
            // values.
            static constexpr const char* kStatus[] = {"found", "notfound", "error"};
            note(std::string("deeplink ") + kStatus[static_cast<int>(event.status)] +
                 (event.deferred ? " deferred " : " direct ") + ScriptWord(event.value));
            if (handler)
                handler(event);
        });
}

void RecordingNotifications::OnReceived(Received handler) {
    // An empty handler is passed on as empty. Wrapped, it would look like a real one to the inner
    // service, and calling it would throw.
    if (!handler) {
        inner_.OnReceived(nullptr);
        return;
    }
    inner_.OnReceived([note = note_, handler = std::move(handler)](int32_t id) {
        // Has the form of the scenario command: id 7 gives "notification 7".
        note("notification " + std::to_string(id));
        handler(id);
    });
}

} // namespace app
