/*
 * Pins down how the player profile is turned into JSON text and back, and how coin sums behave at
 * the 32-bit limits. Writing has one exact form, while reading accepts several spellings of a
 * number and sorts each text into a profile, no profile or unreadable text. Unreadable text leaves
 * the parsed data equal to a new record, so no half-read values get through. The tests work on
 * plain values and share no changing state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "profile/GameData.h"
#include "profile/Saturating.h"

namespace Tessarin {
namespace {

using Outcome = ParsedProfile::Outcome;

// The two literals join into one line without a space between them. The date starts as an empty
// string but the counters start as null, and the writer keeps that difference.
constexpr const char* kNewProfile =
    R"({"m_CoinCount":0,"m_Highscore":0,"m_NoAds":false,"m_UnclaimedGiftCoin":0,)"
    R"("m_LastRandomRewardDate":"","m_AchievmentStats":null})";

TEST(GameDataJson, NewProfileIsWrittenInItsExactForm) {
    EXPECT_EQ(GameData().ToJson(), kNewProfile);
}

TEST(GameDataJson, WritesEveryMemberInFieldOrderWithStandardEscapes) {
    GameData data;
    data.m_CoinCount = 125;
    data.m_Highscore = -7;
    data.m_NoAds = true;
    data.m_UnclaimedGiftCoin = 2147483647;
    // Non-ASCII text stays UTF-8; quotes, backslashes and control characters take JSON's escapes.
    data.m_LastRandomRewardDate = "31.12.2025 \xC3\xA9\xE2\x80\xAF\"q\" \\ \n\t\x01";
    data.m_AchievmentStats = std::vector<int32_t>{0, -1, 9};
    EXPECT_EQ(data.ToJson(),
              R"({"m_CoinCount":125,"m_Highscore":-7,"m_NoAds":true,"m_UnclaimedGiftCoin":2147483647,)"
              "\"m_LastRandomRewardDate\":\"31.12.2025 \xC3\xA9\xE2\x80\xAF\\\"q\\\" \\\\ \\n\\t\\u0001\","
              R"("m_AchievmentStats":[0,-1,9]})");

    // An unset date is written as null and an empty list as [], so neither is confused with an
    // empty date or an unset list.
    data.m_LastRandomRewardDate.reset();
    data.m_AchievmentStats = std::vector<int32_t>{};
    EXPECT_NE(data.ToJson().find(R"("m_LastRandomRewardDate":null,"m_AchievmentStats":[]})"),
              std::string::npos);
}

TEST(GameDataJson, ReadsMembersByNameInAnyOrderAndIgnoresOthers) {
    // The coin count inside "extra" must not be picked up: only the top-level 9 counts. Array
    // entries follow the counter rules too, so the quoted "5" is read as 5.
    ParsedProfile parsed = ParseProfile(R"( {"extra":{"m_CoinCount":5},"m_AchievmentStats":[4,"5"],)"
                                        R"("m_NoAds":true,"m_CoinCount":9,"m_LastRandomRewardDate":null} )");
    ASSERT_EQ(parsed.outcome, Outcome::Profile) << parsed.problem;
    GameData expected;
    expected.m_CoinCount = 9;
    expected.m_NoAds = true;
    expected.m_LastRandomRewardDate.reset();
    expected.m_AchievmentStats = std::vector<int32_t>{4, 5};
    EXPECT_EQ(parsed.data, expected);

    // Missing members keep the new profile's values: an empty date, no counters.
    parsed = ParseProfile(R"({"m_Highscore":3})");
    ASSERT_EQ(parsed.outcome, Outcome::Profile);
    expected = GameData();
    expected.m_Highscore = 3;
    EXPECT_EQ(parsed.data, expected);
}

struct CounterCase {
    // Raw JSON for the value, pasted into the object as it stands. A quoted number therefore
    // carries its own quotes.
    const char* stored;
    int32_t read;
};

class GameDataCounter : public testing::TestWithParam<CounterCase> {};

TEST_P(GameDataCounter, IsReadAsInt32) {
    std::string text = std::string(R"({"m_CoinCount":)") + GetParam().stored + "}";
    ParsedProfile parsed = ParseProfile(text);
    ASSERT_EQ(parsed.outcome, Outcome::Profile) << parsed.problem;
    EXPECT_EQ(parsed.data.m_CoinCount, GetParam().read);
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 2147483646.5 gives 2147483646,
// which still fits. The value just below 0.5 catches rounding by adding 0.5 and cutting off, since
// that sum becomes 1.0 in a double. Spaces inside a quoted number are allowed.
INSTANTIATE_TEST_SUITE_P(
    Forms, GameDataCounter,
    testing::Values(CounterCase{"125", 125}, CounterCase{R"("125")", 125}, CounterCase{"125.0", 125},
                    CounterCase{R"(" -12 ")", -12}, CounterCase{"1e2", 100}, CounterCase{"2.5", 2},
                    CounterCase{"3.5", 4}, CounterCase{"-2.5", -2}, CounterCase{"0.49999999999999994", 0},
                    CounterCase{"2147483647", 2147483647}, CounterCase{"-2147483648", -2147483647 - 1},
                    CounterCase{"2147483646.5", 2147483646}));

// A missing record is told apart from a damaged one: blank text and a bare null give NoProfile,
// not Unreadable.
TEST(GameDataJson, EmptyOrNullTextIsNoProfile) {
    for (const char* text : {"", "null", " null\n", " \t\r\n"})
        EXPECT_EQ(ParseProfile(text).outcome, Outcome::NoProfile) << '"' << text << '"';
}

TEST(GameDataJson, UnreadableTextSaysWhyWithoutQuotingIt) {
    // One bad member spoils the whole text, even a single array entry such as 3e10. The range is
    // checked after rounding: 2147483647.5 goes to the even 2147483648, one too many. A quoted
    // fraction such as "1.5" is refused although a bare 2.5 is rounded.
    for (const char* text :
         {"{\"m_CoinCount\":12", "coins: 12", "[1,2]", "42", R"("text")", R"({"m_CoinCount":2147483648})",
          R"({"m_Highscore":-2147483649})", R"({"m_UnclaimedGiftCoin":2147483647.5})",
          R"({"m_CoinCount":"99999999999"})", R"({"m_CoinCount":"12abc"})", R"({"m_CoinCount":"1.5"})",
          R"({"m_CoinCount":null})", R"({"m_CoinCount":true})", R"({"m_NoAds":"yes"})",
          R"({"m_LastRandomRewardDate":5})", R"({"m_AchievmentStats":{}})",
          R"({"m_AchievmentStats":[1,3e10]})"}) {
        ParsedProfile parsed = ParseProfile(text);
        EXPECT_EQ(parsed.outcome, Outcome::Unreadable) << text;
        EXPECT_FALSE(parsed.problem.empty()) << text;
        // The message must give a reason without repeating the stored values, so digits from the
        // inputs are searched for in it.
        EXPECT_EQ(parsed.problem.find("99999"), std::string::npos) << parsed.problem;
        EXPECT_EQ(parsed.problem.find("2147483648"), std::string::npos) << parsed.problem;
        EXPECT_EQ(parsed.data, GameData()) << text;
    }
}

TEST(GameDataJson, WrittenProfileReadsBackAsTheSameRecord) {
    // The first read settles the loose spellings: "8" becomes 8 and 41.5 becomes 42. Writing and
    // reading again must then change nothing.
    ParsedProfile parsed = ParseProfile(
        R"({"m_AchievmentStats":[7],"m_LastRandomRewardDate":"6/11/2024 9:05:13 PM \u00e9\u0000",)"
        R"("m_UnclaimedGiftCoin":"8","m_NoAds":true,"m_Highscore":41.5,"m_CoinCount":-3})");
    ASSERT_EQ(parsed.outcome, Outcome::Profile) << parsed.problem;
    // The length is given because the text ends in a zero byte, where a plain C string would stop:
    // 21 ASCII characters, two bytes for the accented letter and the zero make 24.
    EXPECT_EQ(parsed.data.m_LastRandomRewardDate, std::string("6/11/2024 9:05:13 PM \xC3\xA9\0", 24));
    ParsedProfile again = ParseProfile(parsed.data.ToJson());
    ASSERT_EQ(again.outcome, Outcome::Profile);
    EXPECT_EQ(again.data, parsed.data);
}

// Unset and empty counters both come back as a single 0, so a caller can read the first entry
// without a check.
TEST(GameData, PlayerStatsAreNeverNullNorEmpty) {
    GameData data;
    EXPECT_EQ(data.GetPlayerStats(), std::vector<int32_t>{0});
    data.m_AchievmentStats = std::vector<int32_t>{};
    EXPECT_EQ(data.GetPlayerStats(), std::vector<int32_t>{0});
    data.m_AchievmentStats = std::vector<int32_t>{3, 4};
    EXPECT_EQ(data.GetPlayerStats(), (std::vector<int32_t>{3, 4}));
}

TEST(Saturating, CoinSumsStopAtThe32BitLimits) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    constexpr int64_t wide = std::numeric_limits<int64_t>::max();
    struct Case {
        int32_t value;
        int64_t amount;
        int32_t sum;
    };
    // Adding in 64 bits is not enough: max + wide would itself overflow. Cutting the amount to 32
    // bits first fails too: 4294967296 would become 0 and leave -10 instead of max.
    for (Case c : {Case{5, -3, 2}, Case{max - 5, 5, max}, Case{max - 5, 10, max}, Case{max, wide, max},
                   Case{min, -1, min}, Case{min + 1, -wide - 1, min}, Case{max, -wide - 1, min},
                   Case{min, wide, max}, Case{-10, 4294967296LL, max}})
        EXPECT_EQ(AddSaturated(c.value, c.amount), c.sum) << c.value << " + " << c.amount;

    // Converting a double outside the int32 range is undefined in C++, so the limits have to be
    // applied before the cast. NaN compares false with both limits and needs its own result, 0.
    EXPECT_EQ(ToInt32Saturated(41.0), 41);
    EXPECT_EQ(ToInt32Saturated(-41.0), -41);
    EXPECT_EQ(ToInt32Saturated(3e9), max);
    EXPECT_EQ(ToInt32Saturated(-3e9), min);
    EXPECT_EQ(ToInt32Saturated(std::numeric_limits<double>::infinity()), max);
    EXPECT_EQ(ToInt32Saturated(std::nan("")), 0);
}

} // namespace
} // namespace Tessarin
