/*
 * Checks which links XdgLinkOpener passes to its handler program and which it refuses with a
 * single log line. Each case gets a fresh CountingHandler, a shell script that adds a byte to a
 * record file at every start, so the size of that file is the number of opens. WaitAll comes
 * before the count, because the handler runs as a process of its own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "backends/desktop/XdgLinkOpener.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

// A stand-in for xdg-open that counts its starts, one byte each.
struct CountingHandler {
    // Has to stay the first member: program and record are built from its path, and members are
    // initialised in the order of declaration.
    test_support::TempFolder folder{"tessarin-opener-input"};
    std::string program = (folder.Path() / "xdg-open").string();
    std::string record = (folder.Path() / "starts").string();
    CountingHandler() {
        test_support::WriteBytes(program, "#!/bin/sh\nprintf x >> '" + record + "'\n");
        ::chmod(program.c_str(), 0700);
    }
    // A refused link never creates the record file, so the expected 0 rests on ReadBytes giving
    // nothing for a missing file.
    int Starts() const { return static_cast<int>(test_support::ReadBytes(record).size()); }
};

TEST(XdgLinkOpenerInput, OverlongAndNonUtf8LinksAreRefusedEachWithItsOwnLine) {
    // The marker in the query lets the last check catch a refusal line that quotes the link.
    const std::string base = "https://tessarin.example/?key=SECRET&q=";
    // The second and third cases sit on either side of the limit: filling up to MaxLinkBytes + 1
    // bytes is refused, exactly MaxLinkBytes is opened.
    struct Case {
        std::string url;
        const char* line; // nullptr: opened
    } cases[] = {
        {base + std::string(200 * 1024, 'a'), "longer than 8 KB"},
        {base + std::string(desktop::XdgLinkOpener::MaxLinkBytes - base.size() + 1, 'a'), "longer than 8 KB"},
        {base + std::string(desktop::XdgLinkOpener::MaxLinkBytes - base.size(), 'a'), nullptr},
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
        CountingHandler handler;
        std::vector<std::string> lines;
        desktop::XdgLinkOpener links([&lines](const std::string& line) { lines.push_back(line); }, "",
                                     handler.program);
        links.Open(c.url);
        links.WaitAll();
        const int opens = handler.Starts();
        // Labels a failure with the 16 bytes after the base, as a whole link can be 200 KB long.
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
