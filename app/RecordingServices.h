#pragma once
// The desktop's outside services as a recording sees them: each one stands in front of the real
// provider, passes every call through, and tells the recording each answer as it reaches the game, as
// the script line that gives that answer in a replay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Ads.h"
#include "platform/Attribution.h"
#include "platform/Http.h"
#include "platform/Notifications.h"

namespace app {

using NoteLine = std::function<void(std::string)>;

class RecordingHttp : public platform::Http {
public:
    // Requests are numbered from 0 in the order they are sent, as the replay's scripted client numbers
    // them; sent and answered tell whoever keeps tournament runs.
    struct Watch {
        std::function<void(size_t number, const platform::HttpRequest&)> sent;
        std::function<void(size_t number, const platform::HttpAnswer&)> answered;
    };
    RecordingHttp(platform::Http& inner, NoteLine note, Watch watch)
        : inner_(inner), note_(std::move(note)), watch_(std::move(watch)) {}

    std::shared_ptr<platform::HttpExchange> Send(platform::HttpRequest request) override;

private:
    platform::Http& inner_;
    NoteLine note_;
    Watch watch_;
    size_t sent_ = 0;
};

class RecordingAds : public platform::Ads {
public:
    RecordingAds(platform::Ads& inner, NoteLine note) : inner_(inner), note_(std::move(note)) {}

    void Initialize(const platform::AdsOptions& options, std::function<void()> onComplete) override;
    std::shared_ptr<platform::Banner> CreateBanner(const std::string& adUnitId,
                                                   platform::BannerPosition position) override;
    void LoadRewardedVideo(const std::string& adUnitId, VideoLoaded onLoaded) override;

private:
    class Banner;
    class Video;
    platform::Ads& inner_;
    NoteLine note_;
};

class RecordingAttribution : public platform::Attribution {
public:
    RecordingAttribution(platform::Attribution& inner, NoteLine note)
        : inner_(inner), note_(std::move(note)) {}

    void SetDebugLogging(bool enabled) override { inner_.SetDebugLogging(enabled); }
    void Init(const std::string& devKey, const std::string& appId) override { inner_.Init(devKey, appId); }
    void SubscribeDeepLink(std::function<void(const platform::DeepLinkEvent&)> handler) override;
    void Start() override { inner_.Start(); }
    void Log(const std::string& tag, const std::string& text) override { inner_.Log(tag, text); }

private:
    platform::Attribution& inner_;
    NoteLine note_;
};

// A reminder the player clicked reaches the game as the runner's `notification ID` does.
class RecordingNotifications : public platform::Notifications {
public:
    RecordingNotifications(platform::Notifications& inner, NoteLine note)
        : inner_(inner), note_(std::move(note)) {}

    void RegisterChannel(const platform::NotificationChannel& channel) override {
        inner_.RegisterChannel(channel);
    }
    void OnReceived(Received handler) override;
    std::optional<int32_t> LaunchNotification() const override { return inner_.LaunchNotification(); }
    void Send(const platform::Notification& notification) override { inner_.Send(notification); }
    void CancelAll() override { inner_.CancelAll(); }
    void Cancel(int32_t id) override { inner_.Cancel(id); }

private:
    platform::Notifications& inner_;
    NoteLine note_;
};

} // namespace app
