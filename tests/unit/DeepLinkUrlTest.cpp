/*
 * Checks how a launch link becomes a deep-link value, and back. Tables of cases go through one
 * comparer: whole tessarin: URLs to ReadDeepLinkUrl, which decodes and validates, and bare values
 * to ReadDeepLinkValue, which validates without decoding. The last test feeds DeepLinkUrlFor's
 * output to the URL reader, so both must agree on escaping.
 */
#include <gtest/gtest.h>

#include <string>

#include "backends/desktop/DeepLinkUrl.h"

namespace {

using desktop::DeepLinkUrl;

struct Case {
    std::string text;
    std::string value;   // when taken
    std::string problem; // part of the refusal; empty when taken
};

// A refused link must also carry an empty value, so no partly decoded text comes with the refusal.
// The reason is matched as a substring.
void ExpectRead(const Case& c, const desktop::LaunchLink& link) {
    if (c.problem.empty()) {
        EXPECT_TRUE(link.Ok()) << c.text << ": " << link.problem;
        EXPECT_EQ(link.value, c.value) << c.text;
    } else {
        EXPECT_FALSE(link.Ok()) << c.text;
        EXPECT_NE(link.problem.find(c.problem), std::string::npos) << c.text << ": " << link.problem;
        EXPECT_EQ(link.value, "") << c.text;
    }
}

TEST(DeepLinkUrl, TheValueIsTheDecodedParameterOrElseThePath) {
    // The query is split before it is decoded: in caf%C3%A9_p%2F1%26x the %26 becomes an & inside
    // the value instead of ending it. Names are decoded too, the first of two equal names wins,
    // and + stays a plus. Without the parameter the path serves, less its outer slashes.
    const Case cases[] = {
        {"tessarin://tournament?deep_link_value=1042_p77", "1042_p77", ""},
        {"TESSARIN://open?utm=a&deep_link_value=1042%5Fp77&x", "1042_p77", ""},
        {"tessarin://open?deep_link_value=caf%C3%A9_p%2F1%26x#deep_link_value=9", "caf\xc3\xa9_p/1&x", ""},
        {"tessarin://open?deep_link_value=a+b", "a+b", ""},
        {"tessarin://open?deep_link_value=1_a&deep_link_value=2_b", "1_a", ""},
        {"tessarin://open?deep%5Flink%5Fvalue=7_q", "7_q", ""},
        {"tessarin://1042_p77", "1042_p77", ""},
        {"tessarin:1042_p77", "1042_p77", ""},
        {"tessarin:///1042_p77/", "1042_p77", ""},
        {"tessarin://1042%5Fp77?utm=x#top", "1042_p77", ""},
        {"tessarin://open/1042_p77", "open/1042_p77", ""},
        {"tessarin://_", "_", ""},
    };
    for (const Case& c : cases)
        ExpectRead(c, desktop::ReadDeepLinkUrl(c.text));
}

TEST(DeepLinkUrl, MalformedLinksAreRefusedWithTheirReason) {
    // An empty parameter does not fall back to the path, and a bad escape in an unrelated
    // parameter still refuses the link. The length limit covers the whole URL: the last row is the
    // 11 bytes of the scheme prefix plus MaxBytes digits.
    const Case cases[] = {
        {"https://tessarin.example/?deep_link_value=1042_p77", "", "not a tessarin:// link"},
        {"tessarinx://1042_p77", "", "not a tessarin:// link"},
        {"1042_p77", "", "not a tessarin:// link"},
        {"", "", "not a tessarin:// link"},
        {"tessarin://", "", "no deep-link value"},
        {"tessarin:///?utm=1", "", "no deep-link value"},
        {"tessarin://1042_p77?deep_link_value=", "", "no deep-link value"},
        {"tessarin://open?deep_link_value=%zz", "", "malformed percent escape"},
        {"tessarin://1042_p77%4", "", "malformed percent escape"},
        {"tessarin://1042_p77?utm=%", "", "malformed percent escape"},
        {"tessarin://1042_p77\xff", "", "not valid UTF-8"},
        {"tessarin://open?deep_link_value=1042_%C3", "", "not valid UTF-8"},
        {"tessarin://open?deep_link_value=%C0%AF", "", "not valid UTF-8"},
        {"tessarin://open?deep_link_value=1042_p77%0ALoadMatch", "", "control character"},
        {"tessarin://open?deep_link_value=1042_p77%00", "", "control character"},
        {"tessarin://" + std::string(DeepLinkUrl::MaxBytes, '1'), "", "longer than 2048 bytes"},
    };
    for (const Case& c : cases)
        ExpectRead(c, desktop::ReadDeepLinkUrl(c.text));
}

TEST(DeepLinkUrl, AValueGivenAsItStandsIsCheckedLikeADecodedOne) {
    // Nothing is decoded here, so 1042_p%41 keeps its escape. MaxBytes itself is accepted and one
    // byte more is refused.
    const Case cases[] = {
        {"1042_p77", "1042_p77", ""},
        {"1042_p%41", "1042_p%41", ""},
        {"_", "_", ""},
        {std::string(DeepLinkUrl::MaxBytes, '7'), std::string(DeepLinkUrl::MaxBytes, '7'), ""},
        {std::string(DeepLinkUrl::MaxBytes + 1, '7'), "", "longer than 2048 bytes"},
        {"", "", "no deep-link value"},
        {"1042_\xe6\x97", "", "not valid UTF-8"},
        {"1042_p77\r\nInitState", "", "control character"},
    };
    for (const Case& c : cases)
        ExpectRead(c, desktop::ReadDeepLinkValue(c.text));
}

TEST(DeepLinkUrl, TheLinkMadeForAValueReadsBackAsIt) {
    for (const std::string value :
         {"1042_p77", "_", "a/b?c#d&e=f%25+g h", "caf\xc3\xa9_\xf0\x9f\x8e\xaf", "~.-"}) {
        const std::string url = desktop::DeepLinkUrlFor(value);
        const desktop::LaunchLink link = desktop::ReadDeepLinkUrl(url);
        EXPECT_TRUE(link.Ok()) << url << ": " << link.problem;
        EXPECT_EQ(link.value, value) << url;
    }
    // The space must be written as %20, because the reader leaves + as a plus.
    EXPECT_EQ(desktop::DeepLinkUrlFor("1042_p 7"), "tessarin://open?deep_link_value=1042_p%207");
}

} // namespace
