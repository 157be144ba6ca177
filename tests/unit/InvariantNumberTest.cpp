/*
 * Feeds texts to three number parsers and compares the results with tables, where an empty
 * optional stands for a rejected text. One table runs through both the float and the double
 * parser; each then has its own for rounding and the edges of its range. Out of range, the real
 * parsers give a signed infinity or zero, while the integer one gives nothing. Real results are
 * compared through ExpectSame, integers directly.
 */
#include "gameplay/InvariantNumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using Tessarin::ParseInvariantDouble;
using Tessarin::ParseInvariantFloat;
using Tessarin::ParseInvariantInt32;

constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr double kDoubleInf = std::numeric_limits<double>::infinity();

// The text is only a view, so its characters must outlive the row; its explicit length lets a row
// hold a zero byte.
template <typename T> struct Case {
    std::string_view text;
    std::optional<T> expected;
};

// Bit for bit, so that -0 is told from 0 and a rounding slip of one unit shows.
template <typename T>
void ExpectSame(std::optional<T> got, std::optional<T> expected, std::string_view text) {
    SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
    // A fatal failure leaves only this helper, so the caller's loop goes on to its next row. It
    // also guards the dereference of got below.
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (expected) {
        using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
        EXPECT_EQ(std::bit_cast<Bits>(*got), std::bit_cast<Bits>(*expected)) << *got << " vs " << *expected;
    }
}

// Cases shared by float and double: the value is exact or its rounding is the same in both types.
const Case<double> kRealCases[] = {
    {"1.5", 1.5},
    {"1,5", 15},
    {"1.5.2", std::nullopt},
    {"1,000.25", 1000.25},
    {"1,,000,", 1000},
    {"1,.5", 1.5},
    {"1,5e2", 1500},
    {",5", std::nullopt},
    {"-,5", std::nullopt},
    {"1.5,2", std::nullopt},
    {"1 000", std::nullopt},
    {"+2", 2},
    {"-2", -2},
    {"-0", -0.0},
    {"+0.000", 0},
    {"000123.2500", 123.25},
    {".5", 0.5},
    {"5.", 5},
    {".", std::nullopt},
    {"1e3", 1000},
    {"1E+3", 1000},
    {"25e-2", 0.25},
    {"1.e2", 100},
    {"-.5e1", -5},
    {"0e999999999999", 0},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"1e-x", std::nullopt},
    {"e5", std::nullopt},
    {"1e5.5", std::nullopt},
    {"1e1,0", std::nullopt},
    {" \t\r\n\v\f3.25 \t\r\n\v\f", 3.25},
    {" - 1", std::nullopt},
    {"1 e5", std::nullopt},
    {"", std::nullopt},
    {" \t ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"--1", std::nullopt},
    {"+-1", std::nullopt},
    {"1-", std::nullopt},
    {"abc", std::nullopt},
    {"1.5x", std::nullopt},
    {"0x10", std::nullopt},
    {"Infinity", std::nullopt},
    {"-inf", std::nullopt},
    {"NaN", std::nullopt},
    {std::string_view("1\0", 2), std::nullopt},
    {"\xc2\xa0"
     "1",
     std::nullopt},             // no-break space
    {"\xd9\xa3", std::nullopt}, // Arabic-Indic digit three
    {"1e99999999999999999999", kDoubleInf},
    {"-1,000e999", -kDoubleInf},
    {"1e-99999999999999999999", 0},
    {"-1e-999", -0.0},
};

// Commas are skipped among the whole digits and are not decimal marks: "1,5" is 15, and "1,5e2" is
// 15 times 100. One before the first digit, after the point or in the exponent rejects the text.
TEST(InvariantNumberTest, FloatAndDoubleShareTheGrammar) {
    for (const Case<double>& c : kRealCases) {
        std::optional<float> asFloat;
        if (c.expected)
            asFloat = static_cast<float>(*c.expected);
        ExpectSame(ParseInvariantFloat(c.text), asFloat, c.text);
        ExpectSame(ParseInvariantDouble(c.text), c.expected, c.text);
    }
}

// 16777217 is 2^24 + 1, midway between the floats 16777216 and 16777218, and goes to the one with
// the even significand. The row a hair above halfway fails in a parser that goes through double:
// the excess of 1e-35 is lost there, and the second rounding then gives 1. 7e-46 is just under
// half the smallest subnormal, so it becomes 0.
TEST(InvariantNumberTest, FloatRoundsCorrectlyAndSaturates) {
    const Case<float> cases[] = {
        {"0.1", 0.1f},
        {"16777217", 16777216.f}, // halfway: to even
        {"16,777,219", 16777220.f},
        {"1.000000059604644775390625", 1.f},                   // exactly halfway between 1 and the next float
        {"1.00000005960464477539062500000000001", 1.0000001f}, // a hair above it
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.4028236e38", kFloatInf},
        {"-1e39", -kFloatInf},
        {"1e-40", 1e-40f}, // subnormal, not flushed
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
        {"7e-46", 0.f},
        {"-1e-50", -0.f},
    };
    for (const Case<float>& c : cases)
        ExpectSame(ParseInvariantFloat(c.text), c.expected, c.text);
}

// The same edges at 53 bits: 9007199254740993 is 2^53 + 1 and falls back to 2^53.
TEST(InvariantNumberTest, DoubleRoundsCorrectlyAndSaturates) {
    const Case<double> cases[] = {
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0}, // halfway: to even
        {"3.4028236e38", 3.4028236e38},           // beyond float, well within double
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.8e308", kDoubleInf},
        {"-1e309", -kDoubleInf},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"2e-324", 0.0},
        {"1e-400", 0.0},
    };
    for (const Case<double>& c : cases)
        ExpectSame(ParseInvariantDouble(c.text), c.expected, c.text);
}

// Long runs of digits: the order of magnitude that tells overflow from underflow must count them all.
TEST(InvariantNumberTest, LongDigitRuns) {
    // The 1 stands at the 401st decimal place, so the value is 1e-401 times 1e401, or 1. Judging
    // by the exponent alone would give infinity, by the leading zeros alone zero.
    const std::string tinyLooking = "0." + std::string(400, '0') + "1e401";
    ExpectSame(ParseInvariantDouble(tinyLooking), std::optional(1.0), tinyLooking);
    const std::string hugeLooking = "1" + std::string(400, '0') + "e-400";
    ExpectSame(ParseInvariantDouble(hugeLooking), std::optional(1.0), hugeLooking);
    const std::string huge = std::string(400, '9');
    ExpectSame(ParseInvariantDouble(huge), std::optional(kDoubleInf), huge);
    const std::string tiny = "0." + std::string(400, '0') + "1";
    ExpectSame(ParseInvariantDouble(tiny), std::optional(0.0), tiny);
}

// Leading zeros make a 20-character text valid while 20 nines overflow even 64 bits, so length
// cannot decide the range. The limits are lopsided too: 2147483648 fits only with a minus sign, so
// building the positive value in an int32_t and then negating it would not do.
TEST(InvariantNumberTest, Int32) {
    const Case<int32_t> cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {" \t\r\n\v\f42 \t\r\n\v\f", 42},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"00000000002147483647", std::numeric_limits<int32_t>::max()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1,000", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"\xd9\xa3", std::nullopt},
    };
    for (const Case<int32_t>& c : cases)
        EXPECT_EQ(ParseInvariantInt32(c.text), c.expected) << "text \"" << c.text << "\"";
}

} // namespace
