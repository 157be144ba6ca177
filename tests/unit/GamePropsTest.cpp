/*
 * Checks how GameProps::TryConvert turns text into a float, double or int32_t through its second
 * argument, and that text it cannot convert raises engine::Error and leaves that argument as it
 * was.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/Error.h"
#include "gameplay/GameProps.h"

namespace {

using Tessarin::GameProps;

TEST(GamePropsTryConvert, NumbersFollowTheGamesOwnRulesWhateverTheDevice) {
    std::string text = "1.5";
    float f = 0;
    GameProps::TryConvert(&text, f);
    EXPECT_FLOAT_EQ(f, 1.5f);

    text = "1,5"; // the comma separates thousands
    GameProps::TryConvert(&text, f);
    EXPECT_FLOAT_EQ(f, 15.f);

    double d = 0;
    // Spaces around the number, a sign, a thousands comma and an exponent may all meet in one
    // text: -1000.25 times ten is -10002.5.
    text = " -1,000.25e1 ";
    GameProps::TryConvert(&text, d);
    EXPECT_DOUBLE_EQ(d, -10002.5);

    int32_t i = 0;
    text = "+2147483647";
    GameProps::TryConvert(&text, i);
    EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
}

TEST(GamePropsTryConvert, AFailedConversionRaisesAndLeavesTheResultAlone) {
    struct Bad {
        const char* text; // null: a null text
    } cases[] = {{"1.5.2"}, {""}, {"abc"}, {nullptr}};
    for (const Bad& c : cases) {
        std::string text = c.text ? c.text : "";
        const std::string* arg = c.text ? &text : nullptr;
        // None of the bad texts could convert to 7, so a write made before the throw would show.
        float f = 7;
        double d = 7;
        int32_t i = 7;
        EXPECT_THROW(GameProps::TryConvert(arg, f), engine::Error) << (c.text ? c.text : "null");
        EXPECT_THROW(GameProps::TryConvert(arg, d), engine::Error);
        EXPECT_THROW(GameProps::TryConvert(arg, i), engine::Error);
        EXPECT_EQ(f, 7);
        EXPECT_EQ(d, 7);
        EXPECT_EQ(i, 7);
    }
    // One above the int32_t maximum must raise, not wrap round, and a fraction must raise, not be
    // cut to 1.
    std::string tooLarge = "2147483648", fraction = "1.5";
    int32_t i = 7;
    EXPECT_THROW(GameProps::TryConvert(&tooLarge, i), engine::Error);
    EXPECT_THROW(GameProps::TryConvert(&fraction, i), engine::Error);
    EXPECT_EQ(i, 7);
}

} // namespace
