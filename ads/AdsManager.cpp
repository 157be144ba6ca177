/*
 * Loads the banner and the rewarded videos, shows a video for a zone and, when it ends, pays the
 * zone's reward or shows its failure. Awake starts the service, whose answer leads at the next
 * update to the first loads. ShowRewardVideo records the zone, the reward callback merely raises
 * m_CanGetReawrd, and a close or a failure to show queues the routine that asks for the next video
 * and then decides. The service's callbacks hold a Ref and do nothing once the controller is gone.
 * Configure has to run before Awake, which copies the ad unit ids it stored.
 */
#include "ads/AdsManager.h"

#include <utility>

#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frontend/SFXManager.h"
#include "platform/Services.h"
#include "profile/CoinInfo.h"
#include "profile/InventoryController.h"
#include "profile/Saturating.h"

namespace Tessarin {

namespace {
constexpr const char* kBannerUnitKey = "m_BannerAdUnitId";
constexpr const char* kRewardedUnitKey = "m_RewardedAdUnitId";
constexpr double kFailureDelay = 1.0;

// The zone's value is the index into the names, so doubleGift = 2 gives names[2]. A new zone needs
// its name at the matching place.
std::string ZoneName(EAdsZone zone) {
    return engine::EnumNames<EAdsZone>::names[static_cast<int>(zone)];
}

const char* ScreenName(ZoneScreen screen) {
    // None would read as "play screen", but SetPanels returns before it asks for that name.
    return screen == ZoneScreen::MainMenu ? "main menu" : "play screen";
}

// The screen whose loading and failed panels a zone's request and payout show and hide.
ZoneScreen PanelScreenOf(EAdsZone zone) {
    switch (zone) {
    case EAdsZone::freeCoin:
    case EAdsZone::doubleGift:
        return ZoneScreen::MainMenu;
    case EAdsZone::revive:
    case EAdsZone::doubleScoreCoins:
        return ZoneScreen::PlayScreen;
    // doubleScoreMES lands here as well, so its request and payout touch no panels, although its
    // failure step does show the play screen's failed panel.
    default:
        return ZoneScreen::None;
    }
}

// What a zone does 1 s after its video closed without the reward; null for the zones that show nothing.
using FailureStep = void (AdsManager::*)();
FailureStep FailureStepOf(EAdsZone zone) {
    switch (zone) {
    case EAdsZone::freeCoin:
    case EAdsZone::doubleGift:
        return &AdsManager::FailedMainMenu;
    case EAdsZone::revive:
    case EAdsZone::doubleScoreCoins:
        return &AdsManager::FailedGameMenu;
    case EAdsZone::doubleScoreMES:
        return &AdsManager::FailedVideoMES;
    default:
        return nullptr;
    }
}

// Runs at the end of a scope however it is left: the decision's resets must happen even when a
// payout throws, or the flag and the zone would pay for the next video.
template <class F> struct AtExit {
    F f;
    ~AtExit() { f(); }
};
// Lets AtExit be written with a bare lambda, whose type cannot be named.
template <class F> AtExit(F) -> AtExit<F>;
} // namespace

void AdsManager::Configure(const config::Settings& settings) {
    // A data folder without ad units (a test fixture) runs with empty ids, which no network fills.
    bannerUnitSetting_ = settings.Has(kBannerUnitKey) ? settings.GetString(kBannerUnitKey) : "";
    rewardedUnitSetting_ = settings.Has(kRewardedUnitKey) ? settings.GetString(kRewardedUnitKey) : "";
}

void AdsManager::Awake() {
    Instance = this;
    Object().survivesScreenChange = true;
    m_BannerAdUnitId = bannerUnitSetting_;
    m_RewardedAdUnitId = rewardedUnitSetting_;
    // Receivers given before Awake are kept; the game's own are made only when there are none.
    if (!receivers_)
        receivers_ = MakeGameZoneReceivers();
    engine::Ref<AdsManager> self(this);
    Service().Initialize(
        platform::AdsOptions{.eventsOnMainThread = true, .pauseAppDuringFullScreenAds = true}, [self] {
            if (AdsManager* manager = self.Get())
                manager->HandleInitCompleteAction();
        });
}

platform::Ads& AdsManager::Service() {
    return *GetEngine().Services().ads;
}

void AdsManager::Write(const std::string& line) {
    GetEngine().GetLog().Write(line);
}

void AdsManager::HandleInitCompleteAction() {
    Write("Initialization complete.");
    engine::Ref<AdsManager> self(this);
    // The requests wait for the engine's next update instead of running inside the service's
    // callback, and the controller is looked up again then because it may be gone by that time.
    GetEngine().QueueForNextUpdate([self] {
        AdsManager* manager = self.Get();
        if (!manager)
            return;
        // The flag belongs to the class, so a later controller asks for no second banner but still
        // loads a rewarded video of its own.
        if (!bannerRequested_) {
            bannerRequested_ = true;
            manager->RequestBanner();
        }
        manager->RequestRewardedVideo();
    });
}

void AdsManager::RequestBanner() {
    // The old banner is destroyed before its handle is dropped, so that two banners are not kept
    // side by side.
    if (m_BannerView) {
        m_BannerView->banner->Destroy();
        m_BannerView.reset();
    }
    std::shared_ptr<platform::Banner> banner =
        Service().CreateBanner(m_BannerAdUnitId, platform::BannerPosition::Top);
    m_BannerView = BannerView{banner, m_BannerAdUnitId};
    engine::Ref<AdsManager> self(this);
    // Both handlers are set before Load, so an answer given during that call is not lost.
    banner->onLoaded = [self] {
        if (AdsManager* manager = self.Get())
            manager->HandleOnBannerLoaded();
    };
    banner->onFailedToLoad = [self](const platform::AdError& error) {
        if (AdsManager* manager = self.Get())
            manager->HandleOnBannerFailedToLoad(error);
    };
    banner->Load();
}

void AdsManager::HandleOnBannerLoaded() {
    Write("HandleOnBannerLoaded event received");
    isShowingBanner = true;
}

void AdsManager::HandleOnBannerFailedToLoad(const platform::AdError& args) {
    Write("HandleOnBannerFailedToLoad event received with message: " + args.message);
    isShowingBanner = false;
}

void AdsManager::ShowBanner(bool enable) {
    // A call made before the banner has loaded has no effect and is not remembered for later.
    if (!isShowingBanner || !m_BannerView)
        return;
    if (enable)
        m_BannerView->banner->Show();
    else
        m_BannerView->banner->Hide();
}

void AdsManager::RequestRewardedVideo() {
    engine::Ref<AdsManager> self(this);
    Service().LoadRewardedVideo(m_RewardedAdUnitId, [self](std::shared_ptr<platform::RewardedVideo> video,
                                                           std::optional<platform::AdError> error) {
        if (AdsManager* manager = self.Get())
            manager->HandleRewardedVideoLoaded(std::move(video), std::move(error));
    });
}

void AdsManager::HandleRewardedVideoLoaded(std::shared_ptr<platform::RewardedVideo> video,
                                           std::optional<platform::AdError> error) {
    // Both failure paths return before m_RewardedAd is assigned, so a failed load leaves the
    // earlier handle as it was.
    if (error) {
        Write("Rewarded ad failed to load with error: " + error->message);
        return;
    }
    if (!video) {
        Write("Rewarded ad failed to load.");
        return;
    }
    Write("Rewarded ad loaded.");
    m_RewardedAd = RewardedAd{video, m_RewardedAdUnitId};
    engine::Ref<AdsManager> self(this);
    // The handlers are attached to each video as it arrives, so whichever one is shown later
    // reports its end here.
    video->onFailedToShow = [self](const platform::AdError& failure) {
        if (AdsManager* manager = self.Get())
            manager->HandleRewardedAdFailed(failure);
    };
    video->onClosed = [self] {
        if (AdsManager* manager = self.Get())
            manager->HandleRewardedAdClosed();
    };
}

bool AdsManager::IsRewardedVideoAvailable() const {
    // The handle stays set after its video was shown, so having one is not enough and the video
    // itself is asked too.
    return m_RewardedAd && m_RewardedAd->video->CanShowNow();
}

void AdsManager::ShowRewardVideo(EAdsZone zone) {
    // A second request before the first video's close is decided would take over its zone.
    if (videoInFlight_ != 0) {
        Write("ShowRewardVideo(" + ZoneName(zone) + ") refused: a rewarded video is still showing");
        return;
    }
    // The zone is stored even when no video turns out to be available, and the decision after the
    // close reads it from here.
    m_Zone = zone;
    const ZoneScreen screen = PanelScreenOf(zone);
    // The loading panel goes up first and stays up during the video; the payout or the failure
    // step takes it down.
    SetPanels(screen, true, false, "ShowRewardVideo");
    if (IsRewardedVideoAvailable()) {
        // Numbers start at 1, so 0 can mean that nothing is in flight. If video 1 has been decided
        // and video 2 is showing, a late reward from video 1 compares 2 with 1 and is dropped, so
        // it cannot pay for video 2.
        const uint64_t tag = ++videosShown_;
        // Set before Show, so a reward reported during that call already matches.
        videoInFlight_ = tag;
        engine::Ref<AdsManager> self(this);
        m_RewardedAd->video->Show(ZoneName(zone), [self, tag](const platform::AdReward& reward) {
            AdsManager* manager = self.Get();
            if (!manager)
                return;
            if (manager->videoInFlight_ != tag) {
                manager->Write("Reward of a rewarded video whose close was already handled: ignored");
                return;
            }
            manager->RewardedVideoEarned(reward);
        });
        return;
    }
    // With no video to show, loading gives way to the failed panel within the same call, without
    // the delay that a closed video gets.
    SetPanels(screen, false, true, "ShowRewardVideo");
}

void AdsManager::RewardedVideoEarned(const platform::AdReward& reward) {
    Write("Rewarded Video Earned");
    HandleUserEarnedReward(reward);
}

void AdsManager::HandleUserEarnedReward(const platform::AdReward&) {
    Write("HandleUserEarnedReward");
    // Nothing is paid here; the flag waits for the decision after the close, which pays once
    // however often the reward is reported.
    m_CanGetReawrd = true;
}

void AdsManager::HandleRewardedAdClosed() {
    Write("HandleRewardedAdClosed");
    StartClosingAtNextUpdate();
}

void AdsManager::HandleRewardedAdFailed(const platform::AdError&) {
    // Clearing the flag makes the decision take the failure branch, even if a reward was reported
    // before the failure.
    m_CanGetReawrd = false;
    StartClosingAtNextUpdate();
}

// Both ways a video can end meet here. The routine is started from the engine's update and not
// from the service's callback.
void AdsManager::StartClosingAtNextUpdate() {
    engine::Ref<AdsManager> self(this);
    GetEngine().QueueForNextUpdate([self] {
        if (AdsManager* manager = self.Get())
            manager->StartRoutine(&AdsManager::HandleRewardedVideoRoutine);
    });
}

engine::Routine AdsManager::HandleRewardedVideoRoutine() {
    // The wait gives a reward reported after the close time to arrive: until the decision runs,
    // videoInFlight_ still holds the video's number and the reward counts.
    co_await engine::WaitForEndOfFrame();
    // Asked for before the decision, so the next load is under way whether this video pays, fails
    // or its payout throws.
    RequestRewardedVideo();
    RewardedVideoAdClosedEvent();
}

void AdsManager::RewardedVideoAdClosedEvent() {
    // Cleared first, so new requests are accepted again and later rewards of this video are
    // refused, whichever path follows.
    videoInFlight_ = 0;
    // Count means the last request has already been paid, so a further close pays nothing and
    // shows no failure.
    if (m_Zone == EAdsZone::Count)
        return;
    AtExit resetFlag{[this] { m_CanGetReawrd = false; }};
    if (m_CanGetReawrd) {
        AfterRewardVideoWatch();
    } else if (FailureStep step = FailureStepOf(m_Zone)) {
        // A revive closed without its reward, for example, runs FailedGameMenu one second later.
        // m_Zone keeps its value on this path, as only a payout sets it to Count.
        Invoke(step, kFailureDelay);
    }
}

void AdsManager::AfterRewardVideoWatch() {
    // The copy keeps the payout and the hiding of panels on the same zone, even if m_Zone changes
    // in between.
    const EAdsZone zone = m_Zone;
    AtExit spendZone{[this] { m_Zone = EAdsZone::Count; }};
    PayOut(zone);
    SetPanels(PanelScreenOf(zone), false, false, "AfterRewardVideoWatch");
}

void AdsManager::PayOut(EAdsZone zone) {
    // Stays true for the zones that have no receiver to ask, so the line about a missing receiver
    // is not written for them. GiveFreeCoins logs its own refusal.
    bool received = true;
    switch (zone) {
    case EAdsZone::freeCoin:
        GiveFreeCoins();
        break;
    case EAdsZone::revive:
        received = receivers_->RevivedFromVideo();
        break;
    case EAdsZone::doubleGift:
        received = receivers_->SetDoubleReward(m_DoublePrize);
        break;
    case EAdsZone::doubleScoreCoins:
        received = receivers_->ShowgameOverDouble(m_DoublePrize);
        break;
    case EAdsZone::doubleScoreMES:
        received = receivers_->ShowgameOverDoubleMES(m_DoublePrize);
        break;
    case EAdsZone::getBack:
    case EAdsZone::Count:
        break;
    }
    if (!received)
        Write("AfterRewardVideoWatch: the receiver of zone " + ZoneName(zone) + " is gone; nothing is paid");
}

void AdsManager::GiveFreeCoins() {
    // Checked before the sound, so the player does not hear coins that are not paid.
    if (!InventoryController::m_GameData) {
        Write("AfterRewardVideoWatch: no profile is loaded; the free coins are not paid");
        return;
    }
    if (SFXManager::Instance)
        SFXManager::Instance->PlayCoinSound();
    GameData& profile = *InventoryController::m_GameData;
    profile.m_CoinCount = AddSaturated(profile.m_CoinCount, InventoryController::m_CoinPrize);
    // Saved after the new count is in the profile and before the display is looked for, so the
    // coins are kept on a screen without one.
    InventoryController::Save();
    if (CoinInfo* display = GetEngine().FindInstance<CoinInfo>())
        display->Blink();
    else
        Write("AfterRewardVideoWatch: no coin display on this screen to blink");
}

bool AdsManager::SetPanels(ZoneScreen screen, bool loading, bool failed, const char* step) {
    // A zone without panels counts as success and logs nothing; false is kept for a screen that is
    // gone.
    if (screen == ZoneScreen::None)
        return true;
    std::optional<VideoPanels> panels = receivers_->PanelsOf(screen);
    if (!panels) {
        Write(std::string(step) + ": the " + ScreenName(screen) +
              " is gone; its video panels are left as they are");
        return false;
    }
    if (panels->loading)
        panels->loading->SetActive(loading);
    if (panels->failed)
        panels->failed->SetActive(failed);
    return true;
}

void AdsManager::FailedMainMenu() {
    SetPanels(ZoneScreen::MainMenu, false, true, "FailedMainMenu");
}

void AdsManager::FailedGameMenu() {
    // The retry buttons are touched only if the play screen was still there to show its failed
    // panel.
    if (SetPanels(ZoneScreen::PlayScreen, false, true, "FailedGameMenu"))
        receivers_->MakeRetryButtonsInteractable();
}

void AdsManager::FailedVideoMES() {
    SetPanels(ZoneScreen::PlayScreen, false, true, "FailedVideoMES");
}

// The video numbers, the receivers and the stored settings are not listed, so the state dump does
// not show them.
void AdsManager::Fields(engine::FieldVisitor& v) {
    FIELD(m_Zone);
    FIELD(m_CanGetReawrd);
    FIELD(m_MinMultiplier, engine::FromLayout | engine::Optional);
    FIELD(m_VideoRewardMultiplier, engine::FromLayout | engine::Optional);
    FIELD(m_VideoRewardMultiplierMES, engine::FromLayout | engine::Optional);
    FIELD(m_DoublePrize);
    FIELD(m_BannerAdUnitId);
    FIELD(m_RewardedAdUnitId);
    FIELD(m_BannerView);
    FIELD(m_RewardedAd);
    FIELD(isShowingBanner);
}

void AdsManager::ClassFields(engine::FieldVisitor& v) {
    FIELD(Instance);
}

// Returns the class-wide state to that of a fresh process: the next controller may ask for a
// banner again, and its ids are empty unless Configure runs first.
void AdsManager::ResetClassState() {
    Instance = engine::Ref<AdsManager>();
    bannerUnitSetting_.clear();
    rewardedUnitSetting_.clear();
    bannerRequested_ = false;
}

} // namespace Tessarin
