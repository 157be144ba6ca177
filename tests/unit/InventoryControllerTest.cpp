/*
 * Runs the profile's Load and Save against a test game's preferences, then reads back the stored
 * text, the profile in memory and the log. Load turns the "Save" entry into m_GameData, or starts
 * a new profile when there is none or it cannot be read; Save writes m_GameData back as JSON. The
 * controller's state is static, so tests that load several times reset m_GameData first, to be
 * sure the profile they see came from the latest Load.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "CuesGame.h"
#include "app/ScenarioRunner.h"
#include "profile/InventoryController.h"
#include "profile/PrefKeys.h"

namespace Tessarin {
namespace {

// Compared as text, so the order of the fields and the lack of spaces count, and fields at their
// defaults are written too.
constexpr const char* kNewProfile =
    R"({"m_CoinCount":0,"m_Highscore":0,"m_NoAds":false,"m_UnclaimedGiftCoin":0,)"
    R"("m_LastRandomRewardDate":"","m_AchievmentStats":null})";

class InventoryControllerTest : public testing::Test {
protected:
    cues_test::CuesGame game;
    const std::vector<std::string>& Log() { return game.Engine().GetLog().Lines(); }
};

TEST_F(InventoryControllerTest, FirstLaunchStartsANewProfileStoredOnlyBySave) {
    InventoryController::Load();
    ASSERT_TRUE(InventoryController::m_GameData);
    EXPECT_EQ(*InventoryController::m_GameData, GameData());
    EXPECT_FALSE(game.prefs.HasKey(PrefKeys::Save));

    InventoryController::Save();
    EXPECT_EQ(game.prefs.GetString(PrefKeys::Save, ""), kNewProfile);
    EXPECT_EQ(game.prefs.flushes, 1);
    EXPECT_TRUE(Log().empty());
}

TEST_F(InventoryControllerTest, EmptyOrNullTextIsDeletedAndReplaced) {
    // Both texts count as no profile at all, not as a damaged one: the entry goes, nothing is kept
    // aside and no line is logged.
    for (const char* stored : {"", "null"}) {
        InventoryController::m_GameData.reset();
        game.prefs.SetString(PrefKeys::Save, stored);
        InventoryController::Load();
        EXPECT_FALSE(game.prefs.HasKey(PrefKeys::Save)) << stored;
        EXPECT_FALSE(game.prefs.HasKey(PrefKeys::SaveUnreadable)) << stored;
        ASSERT_TRUE(InventoryController::m_GameData);
        EXPECT_EQ(*InventoryController::m_GameData, GameData());
    }
    EXPECT_TRUE(Log().empty());
}

// Each unreadable profile is kept beside those kept before it, so no copy is lost; a "Save" that is not
// text is dropped with a line saying what it was.
TEST_F(InventoryControllerTest, LaterUnreadableProfilesAreKeptBesideTheFirstAndOtherTypesAreDropped) {
    const std::string texts[] = {R"({"m_CoinCount":5120,"m_NoAds":tr)", R"({"m_CoinCount":70,)", "[1,"};
    const char* keys[] = {"SaveUnreadable", "SaveUnreadable2", "SaveUnreadable3"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        InventoryController::m_GameData.reset();
        game.prefs.SetString(PrefKeys::Save, texts[i]);
        InventoryController::Load();
        ASSERT_TRUE(InventoryController::m_GameData);
        // The closing quote is part of the search, so a line that names "SaveUnreadable2" cannot
        // pass for "SaveUnreadable".
        EXPECT_NE(Log().back().find(std::string("kept under \"") + keys[i] + "\""), std::string::npos)
            << Log().back();
        for (size_t kept = 0; kept <= i; ++kept)
            EXPECT_EQ(game.prefs.GetString(keys[kept], ""), texts[kept]) << keys[kept];
    }
    const size_t lines = Log().size();
    for (bool asNumber : {true, false}) {
        InventoryController::m_GameData.reset();
        if (asNumber)
            game.prefs.SetInt(PrefKeys::Save, 5120);
        else
            game.prefs.SetBool(PrefKeys::Save, true);
        InventoryController::Load();
        ASSERT_TRUE(InventoryController::m_GameData);
        EXPECT_EQ(*InventoryController::m_GameData, GameData());
        EXPECT_FALSE(game.prefs.HasKey(PrefKeys::Save));
        EXPECT_NE(Log().back().find(asNumber
                                        ? "\"Save\" is the number 5120, not a profile text; it is dropped"
                                        : "\"Save\" is the value true, not a profile text; it is dropped"),
                  std::string::npos)
            << Log().back();
    }
    // One line for each of the two dropped values, and neither took a place among the kept copies.
    EXPECT_EQ(Log().size(), lines + 2);
    EXPECT_FALSE(game.prefs.HasKey("SaveUnreadable4"));
}

// Builds a game for each text, so the counts of flushes and log lines start afresh. Without the
// fixture it needs its own suite name, as googletest does not let TEST and TEST_F share one.
TEST(InventoryControllerLoad, UnreadableTextIsKeptAsideAndANewProfileStarts) {
    const std::string cut = R"({"m_CoinCount":5120,"m_Highscore":88,"m_NoAds":tr)";
    // Valid JSON, but the coin count is one more than an int32_t can hold. One such field makes
    // the whole profile unreadable: the high score of 88 is not carried over either.
    const std::string wide = R"({"m_CoinCount":2147483648,"m_Highscore":88})";
    for (const std::string& stored : {cut, wide}) {
        cues_test::CuesGame fresh;
        fresh.prefs.SetString(PrefKeys::Save, stored);
        InventoryController::m_GameData.reset();
        InventoryController::Load();

        ASSERT_TRUE(InventoryController::m_GameData) << stored;
        EXPECT_EQ(*InventoryController::m_GameData, GameData());
        EXPECT_EQ(fresh.prefs.GetString(PrefKeys::SaveUnreadable, ""), stored);
        EXPECT_FALSE(fresh.prefs.HasKey(PrefKeys::Save));
        EXPECT_EQ(fresh.prefs.flushes, 1) << "the move aside must be durable before play goes on";
        const auto& log = fresh.Engine().GetLog().Lines();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("SaveUnreadable"), std::string::npos) << log[0];
        EXPECT_EQ(log[0].find("5120"), std::string::npos) << "the stored text stays out of the log";
        EXPECT_EQ(log[0].find("2147483648"), std::string::npos) << log[0];

        // Play goes on with the new profile; the kept text survives its saves.
        InventoryController::m_GameData->m_CoinCount = 20;
        InventoryController::Save();
        EXPECT_EQ(fresh.prefs.GetString(PrefKeys::SaveUnreadable, ""), stored);
    }
}

TEST_F(InventoryControllerTest, StoredProfileLoadsAndKeepsItsFlagThroughSaves) {
    // Reading is lenient: a number may come as the text "125" or as 12.0, an unknown field is
    // dropped, and missing ones take their defaults. Saving then writes plain integers in the
    // fixed field order, whatever order was stored.
    game.prefs.SetString(PrefKeys::Save, R"({"m_NoAds":true,"m_CoinCount":"125","m_Highscore":12.0,"x":[]})");
    InventoryController::Load();
    ASSERT_TRUE(InventoryController::m_GameData);
    InventoryController::m_GameData->m_Highscore = 13;
    InventoryController::Save();
    EXPECT_EQ(game.prefs.GetString(PrefKeys::Save, ""),
              R"({"m_CoinCount":125,"m_Highscore":13,"m_NoAds":true,"m_UnclaimedGiftCoin":0,)"
              R"("m_LastRandomRewardDate":"","m_AchievmentStats":null})");
}

TEST_F(InventoryControllerTest, SaveWithoutAProfileFailsAndWritesNothing) {
    // No Load comes first, so m_GameData must still be empty here.
    EXPECT_THROW(InventoryController::Save(), engine::Error);
    EXPECT_FALSE(game.prefs.HasKey(PrefKeys::Save));
}

TEST_F(InventoryControllerTest, RevivePriceRisesByHalfTheBaseWithEachRevive) {
    struct Case {
        float multiplier;
        int32_t base;
        int32_t price;
    };
    for (Case c : {Case{1.0f, 20, 20}, Case{1.5f, 20, 30}, Case{2.0f, 20, 40}, Case{1.26f, 20, 25},
                   Case{1.5f, 7, 10}, Case{1e30f, 20, std::numeric_limits<int32_t>::max()},
                   Case{-1e30f, 20, std::numeric_limits<int32_t>::min()}}) {
        InventoryController::m_ReviveMultiplier = c.multiplier;
        InventoryController::m_DefaultReviveCost = c.base;
        EXPECT_EQ(InventoryController::m_ReviveCost(), c.price) << c.multiplier << " x " << c.base;
    }
}

// The scenario runner's view: `load` loads the profile, the dump shows it as a record, and the
// computed revive price is listed with the class-wide values.
TEST(InventoryControllerScenario, DumpShowsTheProfileAndTheRevivePrice) {
    std::ostringstream out, err;
    app::RunnerOptions options{std::filesystem::path(TESSARIN_FIXTURES) / "cues", false, &out, &err};
    app::ScenarioRunner runner(options);
    // In a raw string the backslashes reach the runner as written. Order matters: the first expect
    // needs the state before any load, and the preference must be set before load reads it. The
    // price of 30 is 1.5 times a base of 20, which the script does not set.
    std::istringstream script(R"(expect InventoryController.m_GameData == null
prefs Save string "{\"m_CoinCount\":\"77\",\"m_NoAds\":true}"
load 0
expect InventoryController.m_GameData == {"m_CoinCount":77,"m_Highscore":0,"m_NoAds":true,"m_UnclaimedGiftCoin":0,"m_LastRandomRewardDate":"","m_AchievmentStats":null}
set InventoryController.m_ReviveMultiplier 1.5
expect InventoryController.m_ReviveCost == 30
call InventoryController.Save
expect prefs.Save contains "\"m_CoinCount\":77,"
)");
    EXPECT_EQ(runner.Run(script), 0) << err.str();
}

} // namespace
} // namespace Tessarin
