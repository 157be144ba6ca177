/*
 * Runs the link opener against a small shell script in place of the desktop's handler and checks
 * which links reach it, in what form, and what is logged when one is refused or fails. The handler
 * is a separate process, so the tests call Open, then WaitAll, and only then read the script's
 * record or the logged lines. The word SECRET in a link marks text that must not turn up in a
 * logged line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/XdgLinkOpener.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open that writes how many arguments it got and the first one, one line per start.
struct FakeHandler {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    test_support::TempFolder folder{"tessarin-opener"};
    fs::path program = folder.Path() / "xdg-open";
    fs::path record = folder.Path() / "opened.txt";

    // The script appends, so two starts would leave two lines, and it records before it exits with
    // `exitStatus`. One start with a single argument leaves "1|" and the link.
    explicit FakeHandler(int exitStatus = 0) {
        test_support::WriteBytes(program, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" +
                                              record.string() + "'\nexit " + std::to_string(exitStatus) +
                                              "\n");
        ::chmod(program.c_str(), 0700);
    }
    // A handler that was never started leaves no record, and the tests count on reading that as an
    // empty string.
    std::string Opened() const { return test_support::ReadBytes(record); }
};

// The callback keeps `this` and writes to `lines`, so an Opener must stay where it was built.
// `lines` comes before `links` so that it outlives it.
struct Opener {
    std::vector<std::string> lines;
    desktop::XdgLinkOpener links;
    Opener(const FakeHandler& handler, std::string returnScheme)
        : links([this](const std::string& line) { lines.push_back(line); }, std::move(returnScheme),
                handler.program.string()) {}
};

TEST(XdgLinkOpener, OpensWebLinksAndThePlatformsReturnSchemeOnlyAndNeverQuotesOne) {
    struct Case {
        const char* url;
        bool opens;
    };
    // Schemes match whole and in either case: "MesPlatform:" opens, while the longer
    // "mesplatformx" and the shorter "mes" do not. A bare scheme, a leading dash or blank, and a
    // blank or line break further in are refused as well.
    const Case cases[] = {
        {"https://play.tessarin.example/store/tessarin?key=SECRET", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a", true},
        {"mesplatform://tournament?key=SECRET&score=74", true},
        {"MesPlatform:x?SECRET", true},
        {"https://", false},
        {"mesplatform:", false},
        {"mesplatformx://tournament?SECRET", false},
        {"mes://tournament?SECRET", false},
        {"tessarin://open?key=SECRET", false},
        {"file:///etc/passwd?SECRET", false},
        {"javascript:alert('SECRET')", false},
        {"--help https://x?SECRET", false},
        {" https://x?SECRET", false},
        {"https://x/?SECRET a", false},
        {"https://x/?SECRET\n--new-window", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new handler and opener for each row, so the record and the lines hold that row's
        // result alone.
        FakeHandler handler;
        Opener opener(handler, "mesplatform");
        opener.links.Open(c.url);
        opener.links.WaitAll();
        if (c.opens) {
            EXPECT_EQ(handler.Opened(), std::string("1|") + c.url + "\n") << c.url;
            EXPECT_TRUE(opener.lines.empty()) << c.url;
        } else {
            EXPECT_EQ(handler.Opened(), "") << c.url;
            ASSERT_EQ(opener.lines.size(), 1u) << c.url;
            EXPECT_EQ(opener.lines[0].find("SECRET"), std::string::npos) << opener.lines[0];
        }
    }
}

TEST(XdgLinkOpener, WithoutAReturnSchemeOnlyWebLinksOpen) {
    FakeHandler handler;
    Opener opener(handler, "");
    opener.links.Open("mesplatform://tournament?SECRET");
    opener.links.Open("https://example.org/");
    opener.links.WaitAll();
    // The single entry shows that the web link still opened after the refusal before it.
    EXPECT_EQ(handler.Opened(), "1|https://example.org/\n");
    ASSERT_EQ(opener.lines.size(), 1u);
    EXPECT_NE(opener.lines[0].find("not an http or https address"), std::string::npos) << opener.lines[0];
}

TEST(XdgLinkOpener, TheLinkIsOneArgumentThatNoShellEverReads) {
    FakeHandler handler;
    Opener opener(handler, "mesplatform");
    // Either command substitution in the link would create this file if a shell expanded the link.
    const fs::path marker = handler.folder.Path() / "PWNED";
    // No blank may be in a link, so the shell's own separator stands in for one.
    const std::string url = "https://x.example/?a=$(touch${IFS}" + marker.string() + ")&b=`touch${IFS}" +
                            marker.string() + "`;c='d'|e\"f\\g*";
    opener.links.Open(url);
    opener.links.WaitAll();
    // The fake handler is itself a shell script, but it only prints "$1", and the shell does not
    // evaluate the result of that expansion again.
    EXPECT_EQ(handler.Opened(), "1|" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(opener.lines.empty());
}

TEST(XdgLinkOpener, AHandlerThatFailsOrIsMissingIsOneLineWithoutTheLink) {
    {
        // This handler starts and takes the link, so its failure shows only in the exit status
        // collected by the wait.
        FakeHandler failing(3);
        Opener opener(failing, "mesplatform");
        opener.links.Open("https://x.example/?key=SECRET");
        opener.links.WaitAll();
        ASSERT_EQ(opener.lines.size(), 1u);
        EXPECT_NE(opener.lines[0].find("ended with status 3"), std::string::npos) << opener.lines[0];
        EXPECT_EQ(opener.lines[0].find("SECRET"), std::string::npos) << opener.lines[0];
    }
    {
        // Built without Opener, which would pass the script that exists. Here the folder is real
        // and only the program is absent.
        FakeHandler handler;
        std::vector<std::string> lines;
        desktop::XdgLinkOpener links([&lines](const std::string& line) { lines.push_back(line); }, "",
                                     (handler.folder.Path() / "no-such-handler").string());
        links.Open("https://x.example/?key=SECRET");
        links.WaitAll();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("could not start"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
    }
}

// The scheme is the text before the colon in lower case. It must begin with a letter and may go on
// with letters, digits, "+", "." and "-"; a prefix without such a scheme gives an empty string.
TEST(XdgLinkOpener, ReturnSchemeIsTheSchemeOfTheReturnLinkPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"mesplatform://tournament?", "mesplatform"},
        {"MES+app.v-2:return?", "mes+app.v-2"},
        {"mesplatform:", "mesplatform"},
        {"", ""},
        {"://tournament?", ""},
        {"2mes://x?", ""},
        {"mes platform://x?", ""},
        {"tournament?", ""},
    };
    for (const auto& [prefix, scheme] : cases)
        EXPECT_EQ(desktop::XdgLinkOpener::SchemeOf(prefix), scheme) << prefix;
}

} // namespace
