/*
 * Checks the limits that keep a costly SVG from being drawn, first on the text alone and then
 * through PictureCache. The text tests cover the number of elements, the fineness of dash patterns
 * and the rewriting of the root tag for a new size. The cache tests write pictures into a
 * temporary art folder, ask for them over several frames as a game would, and collect the lines
 * the cache reports. A refused picture must give a null sprite and a single line, and an accepted
 * one a texture within the pixel limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/SvgCost.h"
#include "backends/sdl/SvgStretch.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Picture(const std::string& body, const char* box = "0 0 100 100") {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox=")") + box + "\">" + body +
           "</svg>";
}

// The enclosing svg tag counts as an element too, so MaxElements - 1 shapes land exactly on the
// limit and MaxElements shapes are one too many.
std::string Shapes(size_t count) {
    std::string body;
    for (size_t i = 0; i < count; ++i)
        body += "<rect width=\"1\" height=\"1\"/>";
    return body;
}

TEST(SvgCost, EveryPictureOfTheGameIsWithinTheLimits) {
    int seen = 0;
    for (const auto& file : fs::directory_iterator(fs::path(TESSARIN_DATA) / "art")) {
        if (file.path().extension() != ".svg")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::string svg(std::istreambuf_iterator<char>(in), {});
        EXPECT_LT(svg.size(), sdl::SvgLimits::MaxBytes) << file.path();
        EXPECT_EQ(sdl::SvgCostProblem(svg), "") << file.path();
        ++seen;
    }
    // Without this count, a folder with no SVG files would pass with nothing checked.
    EXPECT_GT(seen, 0);
}

// A dash period, the sum of its list, is measured against the view box: in a box 100000 wide a
// thousandth is 100, so "5 5" with its period of 10 is refused, though "10 8" passes in a box of
// 100.
TEST(SvgCost, ManyShapesAndFineDashPatternsAreRefused) {
    const std::string circle = R"(<circle r="40" fill="none" stroke="#fff" )";
    struct Case {
        const char* name;
        std::string svg;
        const char* problem; // "" for none
    } cases[] = {
        {"shapes at the limit", Picture(Shapes(sdl::SvgLimits::MaxElements - 1)), ""},
        {"one shape more", Picture(Shapes(sdl::SvgLimits::MaxElements)), "more than 20000 elements"},
        {"a coarse dash", Picture(circle + R"(stroke-dasharray="10 8"/>)"), ""},
        {"no dash", Picture(circle + R"(stroke-dasharray="none"/>)"), ""},
        {"a dash of a ten-thousandth", Picture(circle + R"(stroke-dasharray="0.0001"/>)"),
         "dash pattern finer"},
        {"a fine dash in a style",
         Picture(circle + R"(style="stroke-width:2;stroke-dasharray: 0.01,0.02"/>)"), "dash pattern finer"},
        {"a fine dash in a style sheet",
         Picture("<style>circle{stroke-dasharray:.001px}</style>" + circle + "/>"), "dash pattern finer"},
        {"a fine dash in a huge view box", Picture(circle + R"(stroke-dasharray="5 5"/>)", "0 0 100000 100"),
         "dash pattern finer"},
        // An odd list repeats: 0.06 is a period of 0.12, a thousandth of the 120-wide box exactly.
        {"an odd list counts twice", Picture(circle + R"(stroke-dasharray="0.06"/>)", "0 0 120 10"), ""},
    };
    for (const Case& c : cases) {
        std::string problem = sdl::SvgCostProblem(c.svg);
        // An empty expected text means the answer must be exactly empty; otherwise it only has to
        // contain the words given.
        if (*c.problem)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        else
            EXPECT_EQ(problem, "") << c.name;
    }
}

TEST(SvgStretch, KeepsEachValueInItsOwnQuotesAndASecondPassChangesNothing) {
    // The label holds double quotes inside single ones, so writing it back in double quotes would
    // end the value early and break the tag.
    const std::string svg = R"(<svg aria-label='say "hi"' width="40" height="20"><g/></svg>)";
    std::string once = sdl::StretchSvg(svg, 30, 10);
    EXPECT_NE(once.find(R"(aria-label='say "hi"')"), std::string::npos) << once;
    EXPECT_EQ(sdl::StretchSvg(once, 30, 10), once);
    EXPECT_EQ(sdl::ViewBoxSize(svg), (std::pair{40.0, 20.0}));
    // Stretching to 30 by 10 must leave the drawing's own 40 by 20 coordinates readable; otherwise
    // a second pass would start from the wrong size.
    EXPECT_EQ(sdl::ViewBoxSize(once), (std::pair{40.0, 20.0}));
    // The last two numbers are the size, and commas and spaces may be mixed between them. A zero
    // side or a value that is not a number gives no size at all.
    EXPECT_EQ(sdl::ViewBoxSize(R"(<svg viewBox="1,2 ,30 40"/>)"), (std::pair{30.0, 40.0}));
    EXPECT_FALSE(sdl::ViewBoxSize(R"(<svg viewBox="0 0 0 40"/>)"));
    EXPECT_FALSE(sdl::ViewBoxSize(R"(<svg viewBox="0 0 x"/>)"));
}

class PictureLimitsTest : public testing::Test {
protected:
    PictureLimitsTest() { fs::create_directories(art); }
    void Write(const char* name, const std::string& svg) {
        std::ofstream(art / name, std::ios::binary) << svg;
    }
    test_support::TempFolder temp{"tessarin-pictures"};
    // Built from temp, so it must stay declared after it; the constructor body then creates the
    // folder before a test writes to it.
    fs::path art = temp.Path() / "art";
    // Declared before target so that it is destroyed after it.
    sdl::SdlLibraries libraries{0};
    sdl::OffscreenTarget target{64, 64};
    std::vector<std::string> lines;
};

TEST_F(PictureLimitsTest, APictureBeyondTheLimitsIsDrawnAsNothingWithOneLineNamingIt) {
    const std::string ring = R"(<circle cx="50" cy="50" r="40" fill="none" stroke="#fff" stroke-width="3" )";
    Write("dashes.svg", Picture(ring + R"(stroke-dasharray="0.0001"/>)"));
    Write("crowd.svg", Picture(Shapes(sdl::SvgLimits::MaxElements + 5)));
    // Only the byte count is over the limit here: the padding is one comment, and there is a
    // single shape.
    Write("huge.svg",
          Picture("<!--" + std::string(sdl::SvgLimits::MaxBytes, '-') + "--><rect width=\"9\"/>"));
    fs::create_symlink("/dev/zero", art / "zeros.svg");
    fs::create_directory(art / "folder.svg");
    Write("ring.svg", Picture(ring + R"(stroke-dasharray="10 8"/>)"));
    sdl::PictureCache cache(target.Renderer(), art,
                            [this](const std::string& line) { lines.push_back(line); });

    // The order matters: pictures are first requested in this order, and the reported lines are
    // matched to the names by index.
    const char* refused[] = {"dashes.svg", "crowd.svg", "huge.svg", "zeros.svg", "folder.svg"};
    const auto started = std::chrono::steady_clock::now();
    // Fifteen refused requests over three frames must still give only five lines, so a refusal has
    // to be remembered from one frame to the next.
    for (int frame = 0; frame < 3; ++frame) {
        for (const char* name : refused)
            EXPECT_EQ(cache.Get(name, sdl::Look::Normal, 2000, 2000), nullptr) << name;
        EXPECT_NE(cache.Get("ring.svg", sdl::Look::Normal, 64, 64), nullptr) << "the others are still drawn";
        cache.EndFrame();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Stops the test on a wrong count, since the checks below index into the lines.
    ASSERT_EQ(lines.size(), std::size(refused));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("picture " + std::string(refused[i]) + ": ", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find('\n'), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[0].find("dash pattern"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("elements"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("is larger than 1 MB"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("not a regular file"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("is a folder"), std::string::npos) << lines[4];
}

TEST_F(PictureLimitsTest, ATextureNeverHoldsMoreThanTheLimitAndKeepsItsProportions) {
    Write("bar.svg", Picture(R"(<rect width="100" height="100" fill="#20c040"/>)"));
    sdl::PictureCache cache(target.Renderer(), art,
                            [this](const std::string& line) { lines.push_back(line); });
    struct Size {
        int width, height;
    } asked[] = {{4096, 4096}, {4000, 2500}, {100, 4096}, {3840, 2160}};
    for (const Size& size : asked) {
        // Held still, so the size gets a texture of its own.
        const sdl::Sprite* sprite = nullptr;
        for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
            sprite = cache.Get("bar.svg", sdl::Look::Normal, size.width, size.height);
            cache.EndFrame();
        }
        ASSERT_NE(sprite, nullptr) << (lines.empty() ? "" : lines[0]);
        // The product is taken in 64 bits so that it cannot overflow an int.
        EXPECT_LE(int64_t{sprite->width} * sprite->height, sdl::PictureCache::MaxPixels);
        // Each side is cut to MaxSide on its own before the ratio is taken, so a request with a
        // side beyond it is held to the proportions of the cut size.
        const double askedRatio = std::min(size.width, sdl::PictureCache::MaxSide) /
                                  double(std::min(size.height, sdl::PictureCache::MaxSide));
        // One percent leaves room for rounding to whole pixels: 3840 by 2160 has a ratio of about
        // 1.778 and may be off by about 0.018.
        EXPECT_NEAR(double(sprite->width) / sprite->height, askedRatio, askedRatio * 0.01) << size.width;
        if (size.width == 3840 && size.height == 2160) {
            EXPECT_EQ(sprite->width, 3840) << "a 4K screen's worth is drawn at its size";
        }
    }
    // The message is evaluated only on failure, when there is a first line to show.
    EXPECT_TRUE(lines.empty()) << lines[0];
}

} // namespace
