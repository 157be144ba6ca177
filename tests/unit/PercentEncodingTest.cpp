/*
 * Pins how bytes become URL text and back. Encoding passes unreserved bytes and turns each other
 * byte into a percent sign and two upper-case hex digits; decoding accepts either case and gives
 * no value for a broken escape. The last test joins the two over all 256 byte values.
 */
#include "platform/PercentEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(PercentEncoding, OnlyUnreservedBytesGoThroughAndEscapesAreUpperCase) {
    EXPECT_EQ(platform::PercentEncode("AZaz09-._~"), "AZaz09-._~");
    // A percent sign is itself escaped, so encoding text twice does not give the same result as
    // encoding it once.
    EXPECT_EQ(platform::PercentEncode("a/b?c#d%e f"), "a%2Fb%3Fc%23d%25e%20f");
    EXPECT_EQ(platform::PercentEncode(".."), "..");
    EXPECT_EQ(platform::PercentEncode("\xC3\xA9"), "%C3%A9");
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    EXPECT_EQ(platform::PercentEncode(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(PercentEncoding, DecodingReadsEitherCaseAndRefusesAMalformedEscape) {
    const struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"%2f%2F", "//"},
        {"a%20b", "a b"},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"ab%4", std::nullopt},
        {"%zz", std::nullopt},
        {"%g0", std::nullopt},
        {"%0g", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PercentDecode(c.text), c.decoded) << c.text;
}

TEST(PercentEncoding, EveryByteReadsBackAsItself) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    const std::string encoded = platform::PercentEncode(every);
    for (const char c : encoded)
        EXPECT_TRUE(platform::IsUnreservedUrlByte(c) || c == '%') << static_cast<int>(c);
    EXPECT_EQ(platform::PercentDecode(encoded), every);
}

} // namespace
