#pragma once
// The app's one advert controller: the banner at the top of the screen and the rewarded videos, each
// asked for with a zone that says what it pays and where its panels are. It lives for the rest of the
// process once the main menu has created it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdHandles.h"
#include "ads/AdZoneReceivers.h"
#include "ads/EAdsZone.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "platform/Ads.h"

namespace config {
class Settings;
}

namespace Tessarin {

class AdsManager : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "AdsManager";

    static inline engine::Ref<AdsManager> Instance;

    EAdsZone m_Zone = EAdsZone::freeCoin; // of the latest request; Count once it has paid out
    bool m_CanGetReawrd = false;          // the service reported the reward of the video in flight
    int32_t m_MinMultiplier = 4;
    int32_t m_VideoRewardMultiplier = 4;
    int32_t m_VideoRewardMultiplierMES = 2;
    int32_t m_DoublePrize = 0; // set by the asking screen right before a doubling request
    std::string m_BannerAdUnitId;
    std::string m_RewardedAdUnitId;
    std::optional<BannerView> m_BannerView;
    std::optional<RewardedAd> m_RewardedAd; // the latest loaded video, shown or not
    bool isShowingBanner = false;           // the banner has loaded

    void Awake() override;

    void ShowRewardVideo(EAdsZone zone);
    bool IsRewardedVideoAvailable() const;
    void ShowBanner(bool enable);

    // The service's events.
    void HandleOnBannerLoaded();
    void HandleOnBannerFailedToLoad(const platform::AdError& args);
    void HandleUserEarnedReward(const platform::AdReward& args);
    void HandleRewardedAdClosed();

    // The end of a shown video and the failure steps, run as a routine and as delayed calls.
    engine::Routine HandleRewardedVideoRoutine();
    void FailedMainMenu();
    void FailedGameMenu();
    void FailedVideoMES();

    // The screens the zones report to (the game's own unless a test gives others).
    void SetZoneReceivers(std::unique_ptr<AdZoneReceivers> receivers) { receivers_ = std::move(receivers); }

    // The ad unit ids of the deployment, taken by every controller created afterwards.
    static void Configure(const config::Settings& settings);

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();

private:
    platform::Ads& Service();
    void HandleInitCompleteAction();
    void RequestBanner();
    void RequestRewardedVideo();
    void HandleRewardedVideoLoaded(std::shared_ptr<platform::RewardedVideo> video,
                                   std::optional<platform::AdError> error);
    void RewardedVideoEarned(const platform::AdReward& reward);
    void HandleRewardedAdFailed(const platform::AdError& error);
    void StartClosingAtNextUpdate();
    void RewardedVideoAdClosedEvent();
    void AfterRewardVideoWatch();
    void PayOut(EAdsZone zone);
    void GiveFreeCoins();
    // Shows or hides a screen's two video panels; false, and logged, when the screen is gone.
    bool SetPanels(ZoneScreen screen, bool loading, bool failed, const char* step);
    void Write(const std::string& line);

    std::unique_ptr<AdZoneReceivers> receivers_;
    // Each shown video is numbered; the one whose close is not decided yet is "in flight". A reward
    // reported for any other number comes too late to pay.
    uint64_t videosShown_ = 0;
    uint64_t videoInFlight_ = 0;

    static inline std::string bannerUnitSetting_;
    static inline std::string rewardedUnitSetting_;
    static inline bool bannerRequested_ = false; // once per process, whatever happens to it
};

} // namespace Tessarin
