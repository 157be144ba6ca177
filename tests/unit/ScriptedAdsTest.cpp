// The scripted advertising service and its commands, through the scenario runner on the fixture menu
// (an advert controller and a coin counter; the menu and play controllers are not on it, so their
// panels read as gone). `load 0` where a payout needs the profile, which only the real menu loads.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScenarioRunner.h"

namespace {

// Each table row is a small scenario script with the exit code and the fragment of standard error
// it should give. The one parameterised test plays the script through a fresh ScenarioRunner on
// the ads fixture folder and compares both results. What the game should do is stated by the
// expect lines inside the scripts, so a broken expectation surfaces through the returned code and
// the error text. The malformed scripts at the end of the table must end with code 2 instead.
struct Case {
    const char* name;
    const char* script;
    int code;
    const char* err; // a part of standard error ("" for nothing)
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AdsScript : public testing::TestWithParam<Case> {};

TEST_P(AdsScript, RunsAsTheScriptSays) {
    const Case& c = GetParam();
    std::ostringstream out, err;
    // The runner gets the addresses of both streams, so they are declared before it and outlive
    // it.
    app::ScenarioRunner runner({std::filesystem::path(TESSARIN_FIXTURES) / "ads", false, &out, &err});
    std::istringstream in(c.script);
    EXPECT_EQ(runner.Run(in), c.code) << err.str();
    // The empty case needs its own branch, because find("") succeeds at position 0 of any string
    // and would let unexpected error output pass.
    if (*c.err)
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    else
        EXPECT_EQ(err.str(), "");
}

// Indexes into services.ads count from 0 and follow the start-up calls: init is 0, loadBanner 1
// and loadVideo 2, so the first video shown is entry 3 and the load after it entry 4. The length
// checks rest on the same count. In the row for none, the second ShowRewardVideo finds no loaded
// video and adds nothing to those five; in the failed banner row, hiding adds nothing to the first
// three.
const Case kCases[] = {
    {"answers_come_a_frame_after_each_call",
     R"(load 0
expect services.ads == [{"op": "init"}]
frames 1
expect log contains "Initialization complete."
expect services.ads == [{"op": "init"}, {"op": "loadBanner"}, {"op": "loadVideo"}]
expect log !contains "Rewarded ad loaded."
frames 1
expect log contains "Rewarded ad loaded."
expect AdsManager.isShowingBanner == true
expect AdsManager.m_RewardedAd.adUnitId == "fixture/rewarded"
call AdsManager.ShowRewardVideo "freeCoin"
expect services.ads.3 == {"op": "showVideo", "zone": "freeCoin"}
frames 1
expect log contains "HandleUserEarnedReward"
expect log !contains "HandleRewardedAdClosed"
expect AdsManager.m_CanGetReawrd == true
frames 1
expect log contains "HandleRewardedAdClosed"
expect AdsManager.m_Zone == "Count"
expect InventoryController.m_GameData.m_CoinCount == 20
expect prefs.Save contains "\"m_CoinCount\":20"
expect services.ads.4 == {"op": "loadVideo"}
)",
     0, ""},
    {"closed_early_fails_one_second_later",
     R"(ads video close
load 0
frames 2
call AdsManager.ShowRewardVideo "freeCoin"
frames 1
expect log contains "HandleRewardedAdClosed"
expect log !contains "HandleUserEarnedReward"
expect pending contains "AdsManager.FailedMainMenu"
expect AdsManager.m_Zone == "freeCoin"
run 1
expect pending == []
expect log contains "FailedMainMenu: the main menu is gone; its video panels are left as they are"
expect InventoryController.m_GameData.m_CoinCount == 0
)",
     0, ""},
    {"failing_to_show_is_no_close_but_fails_the_same",
     R"(ads video fail
start
frames 2
call AdsManager.ShowRewardVideo "doubleScoreMES"
frames 1
expect log !contains "HandleRewardedAdClosed"
expect pending contains "AdsManager.FailedVideoMES"
expect services.ads.4 == {"op": "loadVideo"}
)",
     0, ""},
    {"none_keeps_a_loaded_video_and_fails_later_loads",
     R"(start
frames 2
ads none
call AdsManager.ShowRewardVideo "getBack"
expect services.ads.3 == {"op": "showVideo", "zone": "getBack"}
frames 3
expect log contains "Rewarded ad failed to load with error: No fill"
call AdsManager.ShowRewardVideo "getBack"
expect services.ads.length == 5
)",
     0, ""},
    {"a_failed_banner_is_neither_shown_nor_hidden",
     R"(ads banner fail
start
frames 2
expect log contains "HandleOnBannerFailedToLoad event received with message: No fill"
expect AdsManager.isShowingBanner == false
call AdsManager.ShowBanner false
expect services.ads.length == 3
)",
     0, ""},
    {"a_loaded_banner_is_hidden_and_shown",
     R"(start
frames 2
call AdsManager.ShowBanner false
call AdsManager.ShowBanner true
expect services.ads.3 == {"op": "hideBanner"}
expect services.ads.4 == {"op": "showBanner"}
)",
     0, ""},
    {"answers_carry_over_a_relaunch_and_the_record_starts_afresh",
     R"(ads none
start
frames 2
relaunch
expect services.ads == [{"op": "init"}]
frames 2
expect services.ads contains {"op": "loadBanner"}
expect log contains "Rewarded ad failed to load with error: No fill"
)",
     0, ""},
    {"ad_unit_ids_come_from_the_settings",
     R"(setting m_BannerAdUnitId house/banner
start
expect AdsManager.m_BannerAdUnitId == "house/banner"
expect AdsManager.m_RewardedAdUnitId == "fixture/rewarded"
frames 1
expect AdsManager.m_BannerView.adUnitId == "house/banner"
)",
     0, ""},
    {"the_controller_outlives_the_screen_that_asked",
     R"(load 0
frames 2
call AdsManager.ShowRewardVideo "freeCoin"
load 1
frames 1
expect scene == 1
expect AdsManager.m_Zone == "Count"
expect InventoryController.m_GameData.m_CoinCount == 20
expect log contains "AfterRewardVideoWatch: no coin display on this screen to blink"
)",
     0, ""},
    {"unknown_answer", "ads maybe\n", 2, "script error at line 1: ads takes ready, none"},
    {"unknown_video_outcome", "ads video later\n", 2, "ads video takes reward, close or fail"},
    {"unknown_banner_answer", "ads banner x\n", 2, "ads banner takes ok or fail"},
    {"extra_word", "ads ready now\n", 2, "unexpected 'now'"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores, or GoogleTest refuses to register them.
INSTANTIATE_TEST_SUITE_P(Scripts, AdsScript, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
