#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "app/HeadlessGame.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "platform/Ads.h"
#include "platform/PreferenceStore.h"
#include "profile/InventoryController.h"

namespace Tessarin {
namespace {

// An advertising service answered by the test, one answer at a time; each answer reaches the game in
// the platform events of the next frame, as a real service's would.
class ManualAds : public platform::Ads {
public:
    // One loaded video. Show raises shown and nothing here lowers it, so a video can be shown once
    // and the next request needs another load.
    struct Video : platform::RewardedVideo {
        bool CanShowNow() const override { return !shown; }
        void Show(const std::string& placement,
                  std::function<void(const platform::AdReward&)> reward) override {
            shown = true;
            shownFor = placement;
            onReward = std::move(reward);
        }
        bool shown = false;
        std::string shownFor;
        std::function<void(const platform::AdReward&)> onReward;
    };
    // Keeps the calls in the order they came, so a test can check both what reached the banner and
    // what did not.
    struct Banner : platform::Banner {
        void Load() override { calls.push_back("load"); }
        void Show() override { calls.push_back("show"); }
        void Hide() override { calls.push_back("hide"); }
        void Destroy() override { calls.push_back("destroy"); }
        std::vector<std::string> calls;
    };

    // Only stores the callback; initialisation stays unfinished until the test calls CompleteInit.
    void Initialize(const platform::AdsOptions& o, std::function<void()> done) override {
        options = o;
        initDone = std::move(done);
        ++inits;
    }
    // The list shares ownership of the banner, so a test can still read its calls and answer it
    // later.
    std::shared_ptr<platform::Banner> CreateBanner(const std::string& id,
                                                   platform::BannerPosition p) override {
        bannerIds.push_back(id);
        position = p;
        banners.push_back(std::make_shared<Banner>());
        return banners.back();
    }
    // videoIds grows with every request, while loads holds the unanswered ones. After one request
    // that was answered, videoIds has one entry and loads none.
    void LoadRewardedVideo(const std::string& id, VideoLoaded done) override {
        videoIds.push_back(id);
        loads.push_back(std::move(done));
    }

    // Passes a copy of the callback, so that a test can complete the initialisation more than
    // once.
    void CompleteInit() { Post(initDone); }
    // Answers the newest banner, so one must have been created. The lambda shares ownership of it
    // until the answer has run.
    void AnswerBanner(bool loaded) {
        auto b = banners.back();
        Post([b, loaded] { loaded ? b->onLoaded() : b->onFailedToLoad(platform::AdError{"No fill"}); });
    }
    // The load leaves the waiting list at once, but its callback runs in the next frame. The
    // returned video is the same object the manager gets, and is what Reward, Close and FailToShow
    // take.
    std::shared_ptr<Video> AnswerVideo() {
        auto video = std::make_shared<Video>();
        Post([done = TakeLoad(), video] { done(video, std::nullopt); });
        return video;
    }
    // A load can fail with no error given, which the manager has to log differently.
    void FailVideoLoad(std::optional<platform::AdError> error) {
        Post([done = TakeLoad(), error] { done(nullptr, error); });
    }
    // The video must have been shown first, since Show stores the callback called here. The amount
    // of 1 is not what the game pays: a freeCoin video is expected to add 20 coins.
    void Reward(const std::shared_ptr<Video>& v) {
        Post([v] { v->onReward(platform::AdReward{"coins", 1}); });
    }
    void Close(const std::shared_ptr<Video>& v) {
        Post([v] { v->onClosed(); });
    }
    void FailToShow(const std::shared_ptr<Video>& v) {
        Post([v] { v->onFailedToShow(platform::AdError{"broken"}); });
    }

    // Set by AdsGame's constructor; Post needs it, so no answer can be given before that.
    engine::Engine* engine = nullptr;
    // Both start false, and the start-up test expects true, so it passes only if the manager's own
    // options arrived.
    platform::AdsOptions options{false, false};
    int inits = 0;
    std::function<void()> initDone;
    std::vector<std::string> bannerIds, videoIds;
    // Starts at the opposite of the expected Top, for the same reason as the options.
    platform::BannerPosition position = platform::BannerPosition::Bottom;
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<VideoLoaded> loads; // asked for and not yet answered

private:
    // Every answer goes through this queue, so none reaches the manager from inside the test's own
    // call.
    void Post(std::function<void()> answer) { engine->PostServiceAnswer(std::move(answer)); }
    // Takes the oldest waiting load. With none waiting it records a test failure and returns a
    // callback that does nothing, so the test goes on to its end instead of reading an empty list.
    VideoLoaded TakeLoad() {
        EXPECT_FALSE(loads.empty()) << "no video load is waiting for an answer";
        VideoLoaded done = loads.empty() ? VideoLoaded([](auto, auto) {}) : std::move(loads.front());
        if (!loads.empty())
            loads.erase(loads.begin());
        return done;
    }
};

// The screens the zones report to, as plain objects and a list of the calls they got.
class FakeReceivers : public AdZoneReceivers {
public:
    // All four panels start switched off, so one found on later was switched on during the test.
    explicit FakeReceivers(engine::World& world) {
        menu = {&world.Create("MenuLoading"), &world.Create("MenuFailed")};
        play = {&world.Create("PlayLoading"), &world.Create("PlayFailed")};
        for (engine::GameObject* panel : {menu.loading, menu.failed, play.loading, play.failed})
            panel->SetActive(false);
    }

    // Anything but MainMenu gets the play screen's panels, None included.
    std::optional<VideoPanels> PanelsOf(ZoneScreen screen) override {
        if (gone)
            return std::nullopt;
        return screen == ZoneScreen::MainMenu ? menu : play;
    }
    bool RevivedFromVideo() override { return Receive("RevivedFromVideo"); }
    bool ShowgameOverDouble(int32_t prize) override {
        return Receive("ShowgameOverDouble " + std::to_string(prize));
    }
    bool ShowgameOverDoubleMES(int32_t prize) override {
        return Receive("ShowgameOverDoubleMES " + std::to_string(prize));
    }
    bool SetDoubleReward(int32_t prize) override {
        return Receive("SetDoubleReward " + std::to_string(prize));
    }
    // Recorded whatever gone and throws say; those two flags affect the payout calls, and gone
    // also the panels.
    void MakeRetryButtonsInteractable() override { calls.push_back("RetryButtons"); }

    VideoPanels menu, play;
    // Set by a test to make the payout fail: gone is a screen that no longer exists, throws one
    // that breaks while being paid.
    bool gone = false, throws = false;
    std::vector<std::string> calls;

private:
    // Records a call only when it is accepted, so calls lists the payouts that arrived. Throwing
    // is checked before being gone, and false tells the manager that nobody took the payout.
    bool Receive(std::string call) {
        if (throws)
            throw engine::Error("receiver broke");
        if (gone)
            return false;
        calls.push_back(std::move(call));
        return true;
    }
};

// The game on the fixture menu (an advert controller and a coin counter), with the service above.
class AdsGame {
public:
    // A game without a service gets a null pointer in its options, though the ads member still
    // exists.
    explicit AdsGame(bool withService = true)
        : game_(Options(withService ? &ads : nullptr)), prefs(game_.GetPrefs()) {
        ads.engine = &Engine();
    }

    void Launch() {
        // The manager is reached through its instance, which the launch has to set up before the
        // receivers can be handed over.
        game_.Launch(0, true);
        auto fake = std::make_unique<FakeReceivers>(Engine().GetWorld());
        // The manager takes ownership below; this plain pointer lets the tests look at the
        // receivers afterwards.
        receivers = fake.get();
        Manager().SetZoneReceivers(std::move(fake));
    }
    // Initialised, its banner and a first video loaded.
    std::shared_ptr<ManualAds::Video> LaunchReady() {
        // Takes two frames, because the banner and the video are requested only in the frame that
        // delivers the finished initialisation. Answering them before that Step would find nothing
        // to answer.
        Launch();
        ads.CompleteInit();
        Step();
        ads.AnswerBanner(true);
        auto video = ads.AnswerVideo();
        Step();
        return video;
    }

    // One frame, enough to deliver the answers queued so far.
    void Step() { game_.Frames(1); }
    void Run(double seconds) { game_.RunFor(seconds); }

    engine::Engine& Engine() { return game_.GetEngine(); }
    // Valid only after Launch, as it dereferences the instance.
    AdsManager& Manager() { return *AdsManager::Instance; }
    bool Logged(const std::string& line) {
        const auto& lines = game_.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // For lines whose full text the test does not fix, such as a logged exception; Logged compares
    // whole lines.
    bool LoggedPart(const std::string& part) {
        const auto& lines = game_.LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Counts the delayed calls waiting in the whole engine, whichever behaviour asked for them.
    size_t Pending() {
        size_t n = 0;
        Engine().GetScheduler().ForEachPending([&](const engine::Behaviour&, const char*) { ++n; });
        return n;
    }

    // Declared before game_, which is given its address: members are built in this order and
    // destroyed in reverse, so the service outlives the game.
    ManualAds ads;
    FakeReceivers* receivers = nullptr;

private:
    // Static because it runs while game_ is being initialised, before the object is complete.
    static app::HeadlessOptions Options(platform::Ads* service) {
        app::HeadlessOptions options;
        options.dataDir = std::filesystem::path(TESSARIN_FIXTURES) / "ads";
        options.version = "1.0";
        options.services.ads = service;
        return options;
    }

    app::HeadlessGame game_;

public:
    // Declared after game_, because the constructor binds it to a reference obtained from the
    // game.
    platform::PreferenceMap& prefs;
};

std::vector<std::string> Lines(engine::Engine& engine) {
    return engine.GetLog().Lines();
}

TEST(AdsManagerStartUp, InitialisesThenRequestsTheBannerAndAVideoAtTheNextUpdate) {
    AdsGame game;
    game.Launch();
    AdsManager& manager = game.Manager();
    EXPECT_EQ(manager.Object().Name(), "AdsManager");
    EXPECT_TRUE(manager.Object().survivesScreenChange);
    EXPECT_EQ(game.ads.inits, 1);
    EXPECT_TRUE(game.ads.options.eventsOnMainThread);
    EXPECT_TRUE(game.ads.options.pauseAppDuringFullScreenAds);
    EXPECT_TRUE(game.ads.bannerIds.empty()) << "nothing is requested before initialisation completes";

    game.ads.CompleteInit();
    game.Step();
    EXPECT_EQ(game.ads.bannerIds, std::vector<std::string>{"fixture/banner"});
    EXPECT_EQ(game.ads.position, platform::BannerPosition::Top);
    EXPECT_EQ(game.ads.banners.back()->calls, std::vector<std::string>{"load"});
    EXPECT_EQ(game.ads.videoIds, std::vector<std::string>{"fixture/rewarded"});
    // The load has been requested but not answered, so no video may be offered yet.
    EXPECT_FALSE(manager.IsRewardedVideoAvailable());

    game.ads.AnswerBanner(true);
    game.ads.AnswerVideo();
    game.Step();
    EXPECT_TRUE(manager.isShowingBanner);
    EXPECT_TRUE(manager.IsRewardedVideoAvailable());
    ASSERT_TRUE(manager.m_RewardedAd);
    EXPECT_EQ(manager.m_RewardedAd->adUnitId, "fixture/rewarded");
    // Compares the whole log, so an extra, missing or reordered line fails as well.
    EXPECT_EQ(Lines(game.Engine()),
              (std::vector<std::string>{"Initialization complete.", "HandleOnBannerLoaded event received",
                                        "Rewarded ad loaded."}));

    // A second completion of the initialisation asks for another video but never another banner.
    game.ads.CompleteInit();
    game.Step();
    EXPECT_EQ(game.ads.bannerIds.size(), 1u);
    EXPECT_EQ(game.ads.videoIds.size(), 2u);
}

TEST(AdsManagerStartUp, LoadFailuresAreLoggedAndNotRetried) {
    struct Case {
        std::optional<platform::AdError> error;
        const char* line;
    };
    // One failure with an error text and one without; the second must give the shorter line.
    for (const Case& c :
         {Case{platform::AdError{"No fill"}, "Rewarded ad failed to load with error: No fill"},
          Case{std::nullopt, "Rewarded ad failed to load."}}) {
        AdsGame game;
        game.Launch();
        game.ads.CompleteInit();
        game.Step();
        game.ads.AnswerBanner(false);
        game.ads.FailVideoLoad(c.error);
        game.Step();
        EXPECT_TRUE(game.Logged("HandleOnBannerFailedToLoad event received with message: No fill"));
        EXPECT_TRUE(game.Logged(c.line));
        EXPECT_FALSE(game.Manager().isShowingBanner);
        EXPECT_FALSE(game.Manager().m_RewardedAd);
        // Five seconds give a retry time to show itself. videoIds counts requests over the whole
        // run, so it would then be 2.
        game.Run(5);
        EXPECT_EQ(game.ads.videoIds.size(), 1u) << c.line;
        EXPECT_EQ(game.ads.banners.size(), 1u);
    }
}

TEST(AdsManagerBanner, ShowAndHideReachTheBannerOnlyOnceItHasLoaded) {
    AdsGame game;
    game.Launch();
    game.ads.CompleteInit();
    game.Step();
    auto& banner = *game.ads.banners.back();
    // The banner has been asked to load but has not answered, so this call must leave no trace in
    // its list.
    game.Manager().ShowBanner(false);
    EXPECT_EQ(banner.calls, std::vector<std::string>{"load"}) << "not loaded yet: nothing to hide";

    game.ads.AnswerBanner(true);
    game.Step();
    game.Manager().ShowBanner(false);
    game.Manager().ShowBanner(true);
    EXPECT_EQ(banner.calls, (std::vector<std::string>{"load", "hide", "show"}));
}

// What each zone pays, where its panels are, and what it does after a video that did not pay.
struct Zone {
    EAdsZone zone;
    const char* name;
    const char* payout;  // the receiver's call for a watched video ("" for none)
    ZoneScreen panels;   // shown and hidden by the request and the payout
    ZoneScreen failedOn; // where the failure step shows the failed panel
    bool retryButtons;   // the failure step gives the play screen's buttons back
};
// GoogleTest finds this by its name and prints the zone's name in failure messages instead of raw
// bytes.
void PrintTo(const Zone& z, std::ostream* os) {
    *os << z.name;
}

// The 40 in the payouts is the m_DoublePrize set by the reward test. freeCoin has no receiver call
// because it pays into the coin count. doubleScoreMES differs between its two screens: the request
// touches no panel, yet the failure step shows the play screen's. getBack pays nothing and has no
// panels at all.
const Zone kZones[] = {
    {EAdsZone::freeCoin, "freeCoin", "", ZoneScreen::MainMenu, ZoneScreen::MainMenu, false},
    {EAdsZone::revive, "revive", "RevivedFromVideo", ZoneScreen::PlayScreen, ZoneScreen::PlayScreen, true},
    {EAdsZone::doubleGift, "doubleGift", "SetDoubleReward 40", ZoneScreen::MainMenu, ZoneScreen::MainMenu,
     false},
    {EAdsZone::doubleScoreCoins, "doubleScoreCoins", "ShowgameOverDouble 40", ZoneScreen::PlayScreen,
     ZoneScreen::PlayScreen, true},
    {EAdsZone::doubleScoreMES, "doubleScoreMES", "ShowgameOverDoubleMES 40", ZoneScreen::None,
     ZoneScreen::PlayScreen, false},
    {EAdsZone::getBack, "getBack", "", ZoneScreen::None, ZoneScreen::None, false},
};

class ZoneOutcome : public testing::TestWithParam<Zone> {
protected:
    // Not for None, which would silently give the play screen's panels; PanelState handles that
    // case before calling it.
    static VideoPanels Panels(AdsGame& game, ZoneScreen screen) {
        return screen == ZoneScreen::MainMenu ? game.receivers->menu : game.receivers->play;
    }
    // Loading and failed panel of a screen, as two flags; every panel off for the zones without.
    static std::pair<bool, bool> PanelState(AdsGame& game, ZoneScreen screen) {
        // A zone without panels must leave both screens alone, so both are checked here before the
        // pair of false flags is returned.
        if (screen == ZoneScreen::None) {
            for (const VideoPanels& p : {game.receivers->menu, game.receivers->play})
                EXPECT_FALSE(p.loading->ActiveSelf() || p.failed->ActiveSelf()) << "a zone without panels";
            return {false, false};
        }
        VideoPanels p = Panels(game, screen);
        return {p.loading->ActiveSelf(), p.failed->ActiveSelf()};
    }
};

// Follows one video through request, reward and close, a frame apart, so that the state between
// the reward and the close can be checked too.
TEST_P(ZoneOutcome, AVideoWatchedToItsRewardPaysTheZoneOnceAndHidesItsPanels) {
    const Zone& z = GetParam();
    AdsGame game;
    auto video = game.LaunchReady();
    game.Manager().m_DoublePrize = 40;
    if (z.panels != ZoneScreen::None)
        Panels(game, z.panels).failed->SetActive(true); // left over from an earlier failure

    // The request must switch the loading panel on and the old failed panel off, giving the pair
    // true, false.
    game.Manager().ShowRewardVideo(z.zone);
    EXPECT_EQ(video->shownFor, z.name);
    if (z.panels != ZoneScreen::None) {
        EXPECT_EQ(PanelState(game, z.panels), std::make_pair(true, false));
    }

    game.ads.Reward(video);
    game.Step();
    EXPECT_TRUE(game.Manager().m_CanGetReawrd);
    EXPECT_TRUE(game.receivers->calls.empty()) << "nothing is paid before the video closes";

    game.ads.Close(video);
    game.Step();
    EXPECT_EQ(game.receivers->calls,
              *z.payout ? std::vector<std::string>{z.payout} : std::vector<std::string>{});
    // Only freeCoin changes the count, from 0 to 20; the other zones must leave it at 0.
    EXPECT_EQ(InventoryController::m_GameData->m_CoinCount, z.zone == EAdsZone::freeCoin ? 20 : 0);
    EXPECT_EQ(PanelState(game, z.panels), std::make_pair(false, false));
    // Count stands for no zone once the payout decision is done.
    EXPECT_EQ(game.Manager().m_Zone, EAdsZone::Count);
    EXPECT_FALSE(game.Manager().m_CanGetReawrd);
    // The first load was answered in LaunchReady, so the one waiting here was requested
    // afterwards.
    EXPECT_EQ(game.ads.loads.size(), 1u) << "the next video is loading";
    for (const char* line : {"Rewarded Video Earned", "HandleUserEarnedReward", "HandleRewardedAdClosed"})
        EXPECT_TRUE(game.Logged(line)) << line;

    // Two seconds go past the one-second delay of the failure step, so a step wrongly scheduled
    // would have run by now.
    game.Run(2);
    EXPECT_EQ(game.receivers->calls.size(), *z.payout ? 1u : 0u);
    EXPECT_EQ(PanelState(game, z.panels), std::make_pair(false, false)) << "no failure step follows a payout";
}

TEST_P(ZoneOutcome, AVideoClosedEarlyOrFailingToShowPaysNothingAndFailsOneSecondLater) {
    const Zone& z = GetParam();
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed early" : "failed to show");
        AdsGame game;
        auto video = game.LaunchReady();
        game.Manager().ShowRewardVideo(z.zone);
        // No reward is reported in either case; the two differ only in how the video ends.
        closed ? game.ads.Close(video) : game.ads.FailToShow(video);
        game.Step();
        EXPECT_EQ(game.Logged("HandleRewardedAdClosed"), closed);
        // Unlike after a payout, the zone is kept.
        EXPECT_EQ(game.Manager().m_Zone, z.zone);
        EXPECT_FALSE(game.Manager().m_CanGetReawrd);
        EXPECT_EQ(game.ads.loads.size(), 1u) << "the next video is loading";

        // Together with the 0.2 seconds below this makes 1.1, so the two checks fall on either
        // side of the one-second delay.
        game.Run(0.9);
        if (z.failedOn != ZoneScreen::None) {
            EXPECT_FALSE(Panels(game, z.failedOn).failed->ActiveSelf()) << "too early for the failure step";
        }
        game.Run(0.2);
        // The loading panel is off and the failed one on. For getBack, whose failedOn is None,
        // both flags are false and every panel must be off.
        EXPECT_EQ(PanelState(game, z.failedOn), std::make_pair(false, z.failedOn != ZoneScreen::None));
        EXPECT_EQ(game.receivers->calls,
                  z.retryButtons ? std::vector<std::string>{"RetryButtons"} : std::vector<std::string>{});
        EXPECT_EQ(InventoryController::m_GameData->m_CoinCount, 0);
        EXPECT_EQ(game.Pending(), 0u);
    }
}

TEST_P(ZoneOutcome, WithoutALoadedVideoEveryRequestFailsAtOnceForTheRestOfTheRun) {
    const Zone& z = GetParam();
    AdsGame game;
    game.Launch();
    game.ads.CompleteInit();
    game.Step();
    game.ads.FailVideoLoad(platform::AdError{"No fill"});
    game.Step();
    // The second round checks that a failed request leaves nothing behind that changes the next
    // one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        game.Manager().ShowRewardVideo(z.zone);
        // The failed panel appears on the screen of the request, z.panels, not on z.failedOn. For
        // doubleScoreMES that means no panel at all, although its delayed failure step would show
        // one on the play screen.
        EXPECT_EQ(PanelState(game, z.panels), std::make_pair(false, z.panels != ZoneScreen::None));
        EXPECT_EQ(game.Manager().m_Zone, z.zone);
        EXPECT_EQ(game.Pending(), 0u) << "no delayed step follows";
        game.Run(2);
    }
    EXPECT_TRUE(game.ads.loads.empty()) << "a failed load is not retried";
    // The play screen's buttons are not given back on this path either, or RetryButtons would be
    // listed.
    EXPECT_TRUE(game.receivers->calls.empty());
}

// The zone's name becomes the end of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneOutcome, testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManagerPayout, FreeCoinsSaturateAtTheLimitSaveAndBlinkTheCoinDisplay) {
    AdsGame game;
    auto video = game.LaunchReady();
    // Five below the limit, so a reward of 20 would overflow a 32-bit count; it has to stop at
    // 2147483647.
    InventoryController::m_GameData->m_CoinCount = std::numeric_limits<int32_t>::max() - 5;
    game.Manager().ShowRewardVideo(EAdsZone::freeCoin);
    game.ads.Reward(video);
    game.Step();
    game.ads.Close(video);
    game.Step();
    EXPECT_EQ(InventoryController::m_GameData->m_CoinCount, std::numeric_limits<int32_t>::max());
    // Looks for the digits in the stored save, which shows that the new count was saved and not
    // just held in memory.
    EXPECT_NE(game.prefs.GetString("Save", "").find("2147483647"), std::string::npos);
    auto* blinker = game.Engine().GetWorld().Find("Canvas/CoinCounter")->Get<engine::Animator>();
    EXPECT_TRUE(blinker->Enabled());
}

// The decision ends with the zone spent and the flag down even when the payout does not arrive, so a
// later video closed early never pays.
TEST(AdsManagerDecision, AGoneOrFailingReceiverStillSpendsTheZone) {
    // One pass for each way a payout can fail to arrive: false makes the receiver gone, true makes
    // it throw.
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "receiver throws" : "receiver gone");
        AdsGame game;
        auto first = game.LaunchReady();
        game.Manager().ShowRewardVideo(EAdsZone::revive);
        game.ads.Reward(first);
        game.Step();
        (throws ? game.receivers->throws : game.receivers->gone) = true;
        game.ads.Close(first);
        game.Step();
        EXPECT_TRUE(
            throws
                ? game.LoggedPart("receiver broke")
                : game.Logged("AfterRewardVideoWatch: the receiver of zone revive is gone; nothing is paid"));
        EXPECT_EQ(game.Manager().m_Zone, EAdsZone::Count);
        EXPECT_FALSE(game.Manager().m_CanGetReawrd);

        // The receivers work again, so if the reward flag had survived the failed payout, the next
        // close would pay and show up in calls.
        game.receivers->throws = game.receivers->gone = false;
        // Answers the load that was requested when the first video ended.
        auto second = game.ads.AnswerVideo();
        game.Step();
        game.Manager().ShowRewardVideo(EAdsZone::doubleScoreCoins);
        game.ads.Close(second);
        game.Step();
        // Just past the one-second delay, so the failure step of the second video has run.
        game.Run(1.1);
        EXPECT_EQ(game.receivers->calls, std::vector<std::string>{"RetryButtons"})
            << "the early close pays nothing";
        EXPECT_TRUE(game.receivers->play.failed->ActiveSelf());
    }
}

TEST(AdsManagerDecision, ARewardReportedAfterTheCloseDecisionPaysNoLaterVideo) {
    AdsGame game;
    auto first = game.LaunchReady();
    game.Manager().ShowRewardVideo(EAdsZone::revive);
    // Closed with no reward so far, so the next frame decides against paying.
    game.ads.Close(first);
    game.Step();
    game.ads.Reward(first); // too late: its close was decided in the frame before
    game.Step();
    EXPECT_TRUE(game.Logged("Reward of a rewarded video whose close was already handled: ignored"));
    EXPECT_FALSE(game.Logged("HandleUserEarnedReward"));
    EXPECT_FALSE(game.Manager().m_CanGetReawrd);

    auto second = game.ads.AnswerVideo();
    game.Step();
    // Had the late reward raised the flag, closing this video early would pay doubleScoreCoins.
    game.Manager().ShowRewardVideo(EAdsZone::doubleScoreCoins);
    game.ads.Close(second);
    game.Step();
    game.Run(1.1);
    // One entry for each of the two videos closed without pay, and no payout among them.
    EXPECT_EQ(game.receivers->calls, (std::vector<std::string>{"RetryButtons", "RetryButtons"}));
    EXPECT_EQ(game.Manager().m_Zone, EAdsZone::doubleScoreCoins);
}

TEST(AdsManagerDecision, ARequestWhileAVideoIsShowingIsRefused) {
    AdsGame game;
    auto video = game.LaunchReady();
    game.Manager().ShowRewardVideo(EAdsZone::revive);
    // The first video has been shown and not closed. Taking this request would replace the zone,
    // and the first video's reward would then go to the wrong one.
    game.Manager().ShowRewardVideo(EAdsZone::freeCoin);
    EXPECT_TRUE(game.Logged("ShowRewardVideo(freeCoin) refused: a rewarded video is still showing"));
    EXPECT_EQ(game.Manager().m_Zone, EAdsZone::revive);
    EXPECT_FALSE(game.receivers->menu.loading->ActiveSelf());

    game.ads.Reward(video);
    game.Step();
    game.ads.Close(video);
    game.Step();
    // The reward goes to revive, the zone of the video that was showing.
    EXPECT_EQ(game.receivers->calls, std::vector<std::string>{"RevivedFromVideo"});
    // It would be 20 if the refused freeCoin request had taken over the zone.
    EXPECT_EQ(InventoryController::m_GameData->m_CoinCount, 0);

    // Answers the load requested after the close, as the first video cannot be shown again.
    auto next = game.ads.AnswerVideo();
    game.Step();
    game.Manager().ShowRewardVideo(EAdsZone::freeCoin);
    EXPECT_EQ(next->shownFor, "freeCoin") << "once the decision is done, requests are taken again";
}

TEST(AdsManagerService, WithoutAnAdvertisingServiceEveryCallIsALoggedNoOp) {
    // The game gets a null service, so the lines below must come from the game itself.
    AdsGame game(false);
    game.Launch();
    game.Run(0.1);
    // Initialisation still reports that it completed, and the banner and the video then fail
    // through the same log lines as a real failure, with the missing service as the message.
    for (const char* line : {"No advertising service: initialise", "Initialization complete.",
                             "No advertising service: load banner",
                             "HandleOnBannerFailedToLoad event received with message: No advertising service",
                             "No advertising service: load rewarded video",
                             "Rewarded ad failed to load with error: No advertising service"})
        EXPECT_TRUE(game.Logged(line)) << line;
    // No video was loaded, so the request fails at once and the play screen's failed panel is on
    // without another frame.
    game.Manager().ShowRewardVideo(EAdsZone::revive);
    EXPECT_TRUE(game.receivers->play.failed->ActiveSelf());
}

} // namespace
} // namespace Tessarin
