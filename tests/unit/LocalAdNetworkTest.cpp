/*
 * Drives the local ad network through an engine stepped by hand, so that load delays, countdowns
 * and expiry pass in simulated time and no test really waits. Rig owns the engine and the network:
 * Load asks for a video and steps until the answer comes, and Show attaches callbacks that count
 * what happens to it. The tests then run on to a chosen time, tap, and compare the counters with
 * what ViewFor says is on the window. The last test checks how the options are read from the
 * settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/LocalAdNetworkOptions.h"
#include "backends/desktop/LocalAdNetwork.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "platform/Services.h"

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr double kFrame = 1.0 / 60.0;

// A bare engine stepped frame by frame, with the network as its only service.
class Rig {
public:
    explicit Rig(const desktop::LocalAdNetwork::Options& options)
        : network(std::make_unique<desktop::LocalAdNetwork>(engine, options, 7)) {}
    void Step() { engine.Frame(kFrame, kFrame); }
    // Takes an absolute time, so callers add to Now() or to a time they saved; a time already past
    // runs no frame. The 1e-9 keeps rounding in the summed sixtieths from costing an extra frame:
    // 4.9 s is 294 frames, even if the clock then reads a hair less.
    void RunUntil(double realTime) {
        while (engine.GetTime().real < realTime - 1e-9)
            Step();
    }
    double Now() const { return engine.GetTime().real; }

    struct Loaded {
        std::shared_ptr<platform::RewardedVideo> video;
        std::optional<platform::AdError> error;
        // Below zero means that no answer has come yet; the loop in Load goes by it.
        double at = -1;
    };
    // Asks for a video and runs frames until the answer comes.
    Loaded Load(const std::string& unit) {
        // Shared with the callback, so an answer that came after Load had given up would still
        // write to live memory.
        auto result = std::make_shared<Loaded>();
        network->LoadRewardedVideo(unit, [this, result](auto video, auto error) {
            result->video = video;
            result->error = error;
            result->at = Now();
        });
        // 600 frames are 10 seconds of simulated time. Without an answer by then the result goes
        // back with no video and at still -1, instead of hanging the test.
        for (int i = 0; i < 600 && result->at < 0; ++i)
            Step();
        return *result;
    }

    struct Watched {
        // Counters and not flags, so that a reward or a close reported twice is noticed.
        int rewards = 0, closes = 0, failures = 0;
        std::string failure;
    };
    // Returns the counters at once, and the callbacks go on adding to them in later frames through
    // their shared pointer. Showing the same video again replaces onClosed and onFailedToShow, so
    // from then on those events go to the new counters.
    std::shared_ptr<Watched> Show(platform::RewardedVideo& video) {
        auto watched = std::make_shared<Watched>();
        video.onClosed = [watched] { ++watched->closes; };
        video.onFailedToShow = [watched](const platform::AdError& e) {
            ++watched->failures;
            watched->failure = e.message;
        };
        video.Show("revive", [watched](const platform::AdReward&) { ++watched->rewards; });
        return watched;
    }
    // Taps the middle of the close control. The view and the tap must be given the same window
    // size, or the rectangle would not match the place tapped.
    bool TapClose() {
        auto close = network->ViewFor(kW, kH).closeRect;
        return network->Tap(close.x + close.w / 2, close.y + close.h / 2, kW, kH);
    }

    // The order of these members matters: engine is built from registry and services, and network
    // from engine, so each comes after what it uses and is destroyed before it.
    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
    // Polled by the engine every frame, so it is made with the engine and goes before it.
    std::unique_ptr<desktop::LocalAdNetwork> network;
};

TEST(LocalAdNetwork, LoadsAnswerAfterTheLoadDelayAsTheFillSays) {
    struct Case {
        double fill;
        const char* unit;
        const char* error; // nullptr: a video
    };
    for (const Case& c :
         {Case{1, "unit", nullptr}, Case{0, "unit", "No fill"}, Case{1, "", "No ad unit id"}}) {
        SCOPED_TRACE(c.error ? c.error : "fills");
        Rig rig({.fill = c.fill, .loadDelay = 1});
        const double asked = rig.Now();
        auto loaded = rig.Load(c.unit);
        // Answers come on frames, so the delay may be overshot by less than one frame: a load
        // asked for at 0 is answered from 1 s to just under 1.017 s. Refusals wait as long as
        // videos do.
        EXPECT_GE(loaded.at - asked, 1 - 1e-9);
        EXPECT_LT(loaded.at - asked, 1 + kFrame);
        EXPECT_EQ(loaded.video != nullptr, c.error == nullptr);
        EXPECT_EQ(loaded.error ? loaded.error->message : "", c.error ? c.error : "");
        if (loaded.video) {
            EXPECT_TRUE(loaded.video->CanShowNow());
        }
    }
}

TEST(LocalAdNetwork, AVideoWatchedToTheEndOfItsCountdownPaysOnceAndClosesOnTheCloseControl) {
    // The offer is keyed by "revive" because that is the placement Rig::Show passes, and the title
    // is looked up by it.
    Rig rig({.loadDelay = 0, .videoSeconds = 5, .offers = {{"revive", "Watch to carry on your run"}}});
    auto video = rig.Load("unit").video;
    ASSERT_TRUE(video);
    const double shown = rig.Now();
    auto watched = rig.Show(*video);
    EXPECT_FALSE(video->CanShowNow());
    EXPECT_TRUE(rig.network->CoversWindow());
    auto view = rig.network->ViewFor(kW, kH);
    EXPECT_TRUE(view.video);
    EXPECT_EQ(view.videoTitle, "Watch to carry on your run");
    EXPECT_EQ(view.videoStatus, "Reward in 5 s");
    EXPECT_TRUE(rig.network->Tap(10, 900, kW, kH)) << "a video takes every tap";

    // 4.9 and 5.05 lie on either side of the 5-second countdown, each more than two frames away
    // from it, so the rounding of frames cannot tip the result.
    rig.RunUntil(shown + 4.9);
    EXPECT_EQ(watched->rewards, 0);
    rig.RunUntil(shown + 5.05);
    EXPECT_EQ(watched->rewards, 1);
    EXPECT_TRUE(rig.network->ViewFor(kW, kH).rewardEarned);
    EXPECT_EQ(watched->closes, 0) << "the video stays until the player closes it";

    EXPECT_TRUE(rig.TapClose());
    // A frame runs between the tap and the checks, so the test holds whether the close is reported
    // within the tap or in the next frame.
    rig.Step();
    EXPECT_EQ(watched->closes, 1);
    EXPECT_FALSE(rig.network->CoversWindow());
    EXPECT_FALSE(rig.network->ViewFor(kW, kH).video);
    // Runs past the length of another whole countdown, to show that a closed video does not pay
    // again.
    rig.RunUntil(rig.Now() + 6);
    EXPECT_EQ(watched->rewards, 1);
}

TEST(LocalAdNetwork, AVideoWithoutWordsForItsPlacementSaysWhatItPaysPlainlyNotThePlacement) {
    // There are words for "freeCoin" alone while the video is shown for "revive", so the lookup
    // finds nothing and the general title has to appear.
    Rig rig({.loadDelay = 0, .offers = {{"freeCoin", "Watch to earn 20 coins"}}});
    auto video = rig.Load("unit").video;
    rig.Show(*video);
    EXPECT_EQ(rig.network->ViewFor(kW, kH).videoTitle, "Watch to earn your reward");
}

TEST(LocalAdNetwork, ALoadedVideoExpiresAfterItsTimeAndThenFailsToShow) {
    Rig rig({.loadDelay = 0, .expirySeconds = 30});
    auto video = rig.Load("unit").video;
    ASSERT_TRUE(video);
    const double loaded = rig.Now();
    rig.RunUntil(loaded + 29.9);
    EXPECT_TRUE(video->CanShowNow());
    rig.RunUntil(loaded + 30.05);
    EXPECT_FALSE(video->CanShowNow());
    // Showing an expired video is allowed: it covers nothing and reports through onFailedToShow,
    // with neither a reward nor a close.
    auto watched = rig.Show(*video);
    EXPECT_FALSE(rig.network->CoversWindow());
    rig.Step();
    EXPECT_EQ(watched->failure, "The video has expired");
    EXPECT_EQ(watched->rewards + watched->closes, 0);

    Rig forever({.loadDelay = 0, .expirySeconds = 0});
    auto kept = forever.Load("unit").video;
    forever.RunUntil(forever.Now() + 120);
    EXPECT_TRUE(kept->CanShowNow()) << "0 is for ever";
}

TEST(LocalAdNetwork, AVideoClosedBeforeItsCountdownEndsPaysNothing) {
    Rig rig({.loadDelay = 0, .videoSeconds = 5});
    auto video = rig.Load("unit").video;
    auto watched = rig.Show(*video);
    // The close comes after two of the five seconds. The ten seconds that follow would let a
    // countdown still running reach its end and pay.
    rig.RunUntil(rig.Now() + 2);
    EXPECT_TRUE(rig.TapClose());
    rig.RunUntil(rig.Now() + 10);
    EXPECT_EQ(watched->closes, 1);
    EXPECT_EQ(watched->rewards, 0);
}

TEST(LocalAdNetwork, AVideoThatFailsToShowReportsItAndCoversNothing) {
    Rig rig({.loadDelay = 0, .failToShow = 1});
    auto video = rig.Load("unit").video;
    auto watched = rig.Show(*video);
    EXPECT_FALSE(rig.network->CoversWindow());
    rig.Step();
    EXPECT_EQ(watched->failures, 1);
    EXPECT_EQ(watched->failure, "The local ad network could not show the video");

    // A failed attempt uses the video up, so the second one fails for another reason, and its
    // message goes to the second set of counters.
    auto again = rig.Show(*video);
    rig.Step();
    EXPECT_EQ(again->failure, "The video was shown before");
    EXPECT_EQ(watched->rewards + watched->closes + again->rewards + again->closes, 0);
}

TEST(LocalAdNetwork, ABannerIsAStripAtTheTopThatTakesTheTapsOnIt) {
    Rig rig({.bannerFill = 1, .loadDelay = 0.5});
    auto banner = rig.network->CreateBanner("unit", platform::BannerPosition::Top);
    int loaded = 0;
    banner->onLoaded = [&] { ++loaded; };
    banner->Load();
    EXPECT_FALSE(rig.network->ViewFor(kW, kH).banner) << "not before it has loaded";
    // An absolute time will do here, as no frame has run before Load; it leaves one frame beyond
    // the delay.
    rig.RunUntil(0.5 + kFrame);
    EXPECT_EQ(loaded, 1);

    auto view = rig.network->ViewFor(kW, kH);
    ASSERT_TRUE(view.banner);
    EXPECT_FLOAT_EQ(view.bannerRect.x, 0);
    EXPECT_FLOAT_EQ(view.bannerRect.y, 0);
    EXPECT_FLOAT_EQ(view.bannerRect.w, kW);
    // For the 1080 wide window this is 1080 * 50 / 320 = 168.75, so the tap at y 10 falls on the
    // strip and the one at y 900 below it.
    EXPECT_FLOAT_EQ(view.bannerRect.h, kW * 50.0f / 320);
    EXPECT_TRUE(rig.network->Tap(540, 10, kW, kH));
    EXPECT_FALSE(rig.network->Tap(540, 900, kW, kH)) << "below the strip the game gets the tap";

    banner->Hide();
    EXPECT_FALSE(rig.network->ViewFor(kW, kH).banner);
    EXPECT_FALSE(rig.network->Tap(540, 10, kW, kH));
    // Hiding keeps the loaded banner: Show brings it back with no second Load and no wait.
    banner->Show();
    EXPECT_TRUE(rig.network->ViewFor(kW, kH).banner);
    banner->Destroy();
    EXPECT_FALSE(rig.network->ViewFor(kW, kH).banner);
}

TEST(LocalAdNetwork, ABannerWithoutFillFailsAndIsNeverDrawn) {
    Rig rig({.bannerFill = 0, .loadDelay = 0});
    auto banner = rig.network->CreateBanner("unit", platform::BannerPosition::Top);
    std::string failure;
    banner->onFailedToLoad = [&](const platform::AdError& e) { failure = e.message; };
    banner->Load();
    rig.Step();
    EXPECT_EQ(failure, "No fill");
    // Asking for the banner outright must not draw it either, since nothing was loaded.
    banner->Show();
    EXPECT_FALSE(rig.network->ViewFor(kW, kH).banner);
}

TEST(LocalAdNetworkOptions, ComeFromTheSettingsAndRejectValuesOutOfRange) {
    auto settings = config::Settings::LoadDefaults(std::filesystem::path(TESSARIN_DATA) / "settings.json");
    settings.Set("ads.fill", "0.25");
    settings.Set("ads.loadDelay", "2");
    settings.Set("ads.expirySeconds", "60");
    settings.Set("ads.offer.freeCoin", "Watch for coins");
    auto options = app::LocalAdNetworkOptions(settings);
    EXPECT_DOUBLE_EQ(options.fill, 0.25);
    EXPECT_DOUBLE_EQ(options.loadDelay, 2);
    EXPECT_DOUBLE_EQ(options.expirySeconds, 60);
    EXPECT_EQ(options.offers.at("freeCoin"), "Watch for coins");
    // Only "freeCoin" was set above, so the words for the other placements have to be there by
    // default.
    for (const char* zone : {"freeCoin", "revive", "doubleGift", "doubleScoreCoins", "doubleScoreMES"})
        EXPECT_TRUE(options.offers.contains(zone)) << "no words for " << zone;

    for (const char* key : {"ads.fill", "ads.bannerFill", "ads.failToShow", "ads.loadDelay",
                            "ads.videoSeconds", "ads.expirySeconds"}) {
        // Each key is spoiled in a fresh copy, so one bad value does not carry over into the next
        // turn and the error has to name this very key.
        auto bad = settings;
        bad.Set(key, "-1");
        try {
            app::LocalAdNetworkOptions(bad);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << key << " -1 was taken";
        } catch (const config::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

} // namespace
