#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/SdlLinkOpener.h"

namespace {

int opens = 0;
int CountOpen(const char*) {
    ++opens;
    return 0;
}

TEST(SdlLinkOpenerInput, OverlongAndNonUtf8LinksAreRefusedEachWithItsOwnLine) {
    const std::string base = "https://tessarin.example/?key=SECRET&q=";
    struct Case {
        std::string url;
        const char* line; // nullptr: opened
    } cases[] = {
        {base + std::string(200 * 1024, 'a'), "longer than 8 KB"},
        {base + std::string(sdl::SdlLinkOpener::MaxLinkBytes - base.size() + 1, 'a'), "longer than 8 KB"},
        {base + std::string(sdl::SdlLinkOpener::MaxLinkBytes - base.size(), 'a'), nullptr},
        {base + "caf\xc3\xa9-\xe6\x97\xa5-\xf0\x9f\x8e\xaf", nullptr},
        {base + "\xff", "not valid UTF-8"},
        {base + "caf\xe9", "not valid UTF-8"},          // Latin-1
        {base + "\xc0\xaf", "not valid UTF-8"},         // an overlong '/'
        {base + "\xed\xa0\x80", "not valid UTF-8"},     // a surrogate
        {base + "\xf4\x90\x80\x80", "not valid UTF-8"}, // past U+10FFFF
        {base + "\xe6\x97", "not valid UTF-8"},         // cut short
        {base + "\x80", "not valid UTF-8"},             // a continuation byte alone
    };
    for (const Case& c : cases) {
        opens = 0;
        std::vector<std::string> lines;
        sdl::SdlLinkOpener links([&lines](const std::string& line) { lines.push_back(line); }, CountOpen);
        links.Open(c.url);
        const std::string shown = c.url.substr(base.size(), 16);
        if (!c.line) {
            EXPECT_EQ(opens, 1) << shown;
            EXPECT_TRUE(lines.empty()) << shown << ": " << lines[0];
            continue;
        }
        EXPECT_EQ(opens, 0) << shown;
        ASSERT_EQ(lines.size(), 1u) << shown;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
    }
}

} // namespace
