// The play screen as a player sees it: each script of tests/screenshots is drawn by the game binary
// with --screenshot (SDL's software renderer, no display) and the picture is checked for what a person
// would notice broken. Not pixel-exact: art may change, the planks, the score and the meters may not
// vanish.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TESSARIN_FIXTURES).parent_path() / "screenshots";

// Where the pieces sit in play.json, in layout units (1080 x 1920, y up): centre and size.
struct LayoutRect {
    float cx, cy, w, h;
};
// The four slots of planks wholly on screen (the fifth rests half above the top edge), and the part of
// each half clear of the post and of the fists, which reach up over the lowest plank's bottom edge.
constexpr float kPlankSlots[] = {345, 756, 1167, 1578};
constexpr float kLeftHalfX = 280, kRightHalfX = 800, kHalfSpan = 240;
constexpr float kPlankBodyAbove = 20, kPlankBody = 80;
constexpr LayoutRect kScoreLabel{540, 1815, 400, 130};
constexpr SDL_Color kScoreColour{0xff, 0xf4, 0xa0, 255};
// The inner part of the bonus time meter's fill, clear of its rounded ends.
constexpr LayoutRect kBonusTimeFill{175, 1775, 230, 10};
// The impact mark of plank_metal_bump.svg on the lowest plank's left half: the picture's (228, 87)
// from the half's top-left corner at (140, 430); its burst and core are pale yellow and white.
constexpr LayoutRect kLeftImpactMark{368, 343, 40, 40};
constexpr SDL_Color kBurst{0xff, 0xf7, 0xc2, 255}, kWhite{255, 255, 255, 255};

// The banner's strip over the top of the picture: a 320 x 50 strip across the width, at most an eighth
// of the height, in whole rows; its badge is orange.
int BannerRows(int width, int height) {
    return static_cast<int>(std::ceil(std::min(width * 50.0 / 320, height / 8.0) - 1e-3));
}
constexpr SDL_Color kBannerBadge{0xff, 0x9a, 0x2a, 255};

// Layout units to picture pixels, letterboxed and centred in the view below the banner's strip, as the
// game draws.
struct LayoutMap {
    float scale, offsetX, offsetY;
    LayoutMap(int width, int height, int stripTop)
        : scale(std::min(static_cast<float>(width) / 1080, static_cast<float>(height - stripTop) / 1920)),
          offsetX((static_cast<float>(width) - 1080 * scale) / 2),
          offsetY(static_cast<float>(stripTop) + (static_cast<float>(height - stripTop) - 1920 * scale) / 2) {
    }
    SDL_Rect Pixels(const LayoutRect& r) const {
        int x0 = static_cast<int>(offsetX + (r.cx - r.w / 2) * scale);
        int y0 = static_cast<int>(offsetY + (1920 - (r.cy + r.h / 2)) * scale);
        int x1 = static_cast<int>(offsetX + (r.cx + r.w / 2) * scale);
        int y1 = static_cast<int>(offsetY + (1920 - (r.cy - r.h / 2)) * scale);
        return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

class Picture {
public:
    explicit Picture(const fs::path& png) : surface_(nullptr, SDL_FreeSurface) {
        SurfacePtr loaded(IMG_Load(png.c_str()), SDL_FreeSurface);
        if (loaded)
            surface_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (surface_)
            stripTop_ = BannerRows(surface_->w, surface_->h);
    }
    bool Loaded() const { return surface_ != nullptr; }
    int Width() const { return surface_->w; }
    int Height() const { return surface_->h; }
    int StripTop() const { return stripTop_; }
    SDL_Color At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    // The share of the pixels of an area (layout units) for which test holds.
    double Share(const LayoutRect& area, const std::function<bool(int x, int y)>& test) const {
        SDL_Rect r = LayoutMap(Width(), Height(), stripTop_).Pixels(area);
        int hits = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                hits += test(x, y) ? 1 : 0;
        return static_cast<double>(hits) / (r.w * r.h);
    }
    double Share(const LayoutRect& area, const std::function<bool(SDL_Color)>& test) const {
        return Share(area, [&](int x, int y) { return test(At(x, y)); });
    }

private:
    SurfacePtr surface_;
    int stripTop_ = 0;
};

bool Near(SDL_Color a, SDL_Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
bool IsRed(SDL_Color c) {
    return c.r > 150 && c.r > c.g + 60 && c.r > c.b + 60;
}
bool IsImpactMark(SDL_Color c) {
    return Near(c, kBurst, 20) || Near(c, kWhite, 20);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size a script's `screen` line asks for (the last one counts), or the runner's default.
SDL_Point ScriptScreen(const std::string& script) {
    SDL_Point size{1080, 1920};
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command;
        if (words >> command && command == "screen")
            words >> size.x >> size.y;
    }
    return size;
}

// Draws the script's final state with the game binary; an empty string, or what went wrong.
std::string Render(const fs::path& script, const fs::path& png) {
    std::string command = std::string("'") + TESSARIN_BINARY + "' --data '" + TESSARIN_DATA +
                          "' --screenshot '" + png.string() + "' --script '" + script.string() + "' >'" +
                          png.string() + ".log' 2>&1";
    int status = std::system(command.c_str());
    if (status != 0)
        return "exit status " + std::to_string(status) + ": " + ReadFile(png.string() + ".log");
    return {};
}

struct ShotCase {
    const char* script;
    bool bonusMeterRed;
    bool leftImpactMark;
};

std::ostream& operator<<(std::ostream& out, const ShotCase& c) {
    return out << c.script;
}

class PlayScreenshotTest : public ::testing::TestWithParam<ShotCase> {
protected:
    // The fresh run with the column hidden: what the planks' rows look like without planks.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test_support::TempFolder>("tessarin-shots");
        std::string script = ReadFile(kScripts / "fresh_run.scn");
        for (int i = 0; i < 5; ++i)
            script += "set GameGUIController.Planks." + std::to_string(i) + ".active false\n";
        fs::path file = folder_->Path() / "no_planks.scn";
        std::ofstream(file) << script;
        backgroundError_ = Render(file, folder_->Path() / "no_planks.png");
        background_ = std::make_unique<Picture>(folder_->Path() / "no_planks.png");
    }
    static void TearDownTestSuite() {
        background_.reset();
        folder_.reset();
    }

    static inline std::unique_ptr<test_support::TempFolder> folder_;
    static inline std::unique_ptr<Picture> background_;
    static inline std::string backgroundError_;
};

TEST_P(PlayScreenshotTest, ShowsWhatThePlayerExpects) {
    const ShotCase& shot = GetParam();
    ASSERT_EQ(backgroundError_, "");
    ASSERT_TRUE(background_->Loaded());
    const fs::path script = kScripts / shot.script;
    const fs::path png = folder_->Path() / (std::string(shot.script) + ".png");
    ASSERT_EQ(Render(script, png), "");
    const Picture picture(png);
    ASSERT_TRUE(picture.Loaded()) << IMG_GetError();

    const SDL_Point screen = ScriptScreen(ReadFile(script));
    ASSERT_EQ(picture.Width(), screen.x);
    ASSERT_EQ(picture.Height(), screen.y);
    ASSERT_EQ(background_->Width(), screen.x);
    ASSERT_EQ(background_->Height(), screen.y);

    // The banner keeps its strip: its badge is in it, and the strip is the same whatever the game
    // shows, so nothing of the game is drawn under it (the score and the meters are below it).
    const int strip = picture.StripTop();
    ASSERT_GT(strip, 0);
    int badge = 0, differing = 0;
    for (int y = 0; y < strip; ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            badge += Near(picture.At(x, y), kBannerBadge, 16) ? 1 : 0;
            differing += Near(picture.At(x, y), background_->At(x, y), 0) ? 0 : 1;
        }
    EXPECT_GT(badge, strip * strip / 4) << "no banner in its strip";
    EXPECT_EQ(differing, 0) << "something of the game is drawn in the banner's strip";

    // Every half of every plank at rest stands out from what is behind it (wood on the sand closely:
    // a missing plank leaves no pixel changed at all).
    for (float slot : kPlankSlots) {
        for (float x : {kLeftHalfX, kRightHalfX}) {
            LayoutRect body{x, slot + kPlankBodyAbove, kHalfSpan, kPlankBody};
            double changed = picture.Share(
                body, [&](int px, int py) { return !Near(picture.At(px, py), background_->At(px, py), 12); });
            EXPECT_GT(changed, 0.8) << "the plank half at (" << x << ", " << slot << ") is missing";
        }
    }

    double scoreInk = picture.Share(kScoreLabel, [](SDL_Color c) { return Near(c, kScoreColour, 16); });
    EXPECT_GT(scoreInk, 0.03) << "no score on screen";

    double red = picture.Share(kBonusTimeFill, IsRed);
    if (shot.bonusMeterRed) {
        EXPECT_GT(red, 0.7) << "the bonus time meter is not filled";
    } else {
        EXPECT_LT(red, 0.05) << "the bonus time meter shows time outside a bonus";
    }

    double mark = picture.Share(kLeftImpactMark, IsImpactMark);
    if (shot.leftImpactMark) {
        EXPECT_GT(mark, 0.2) << "the struck metal half shows no mark";
    } else {
        EXPECT_LT(mark, 0.02) << "an impact mark on a plank nobody struck";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayScreenshotTest,
                         ::testing::Values(ShotCase{"fresh_run.scn", false, false},
                                           ShotCase{"bonus_mode.scn", true, false},
                                           ShotCase{"metal_strike.scn", false, true}),
                         [](const auto& info) { return fs::path(info.param.script).stem().string(); });

// The end panels' pieces that sit side by side: each pair must leave a gap between what they paint.
// What a piece paints is found by drawing the panel again with the piece hidden and keeping the pixels
// that changed, so the check follows the art and the font rather than the layout's boxes.
struct PanelPiece {
    const char* name;
    const char* path; // the object to hide, as a script's `set` addresses it
};

struct PanelCase {
    const char* script;
    std::vector<std::pair<PanelPiece, PanelPiece>> neighbours;
};

std::ostream& operator<<(std::ostream& out, const PanelCase& c) {
    return out << c.script;
}

// The pixels of `piece` that differ from `without` by more than antialiasing would.
std::vector<SDL_Point> PaintedBy(const Picture& with, const Picture& without) {
    std::vector<SDL_Point> painted;
    for (int y = 0; y < with.Height(); ++y)
        for (int x = 0; x < with.Width(); ++x)
            if (!Near(with.At(x, y), without.At(x, y), 40))
                painted.push_back({x, y});
    return painted;
}

// How many pixels of `a` lie within `gap` pixels (on both axes) of a pixel of `b`.
size_t Crowding(const std::vector<SDL_Point>& a, const std::vector<SDL_Point>& b, int gap) {
    size_t close = 0;
    for (const SDL_Point& p : a)
        if (std::any_of(b.begin(), b.end(), [&](const SDL_Point& q) {
                return std::abs(p.x - q.x) <= gap && std::abs(p.y - q.y) <= gap;
            }))
            ++close;
    return close;
}

class PanelScreenshotTest : public ::testing::TestWithParam<PanelCase> {
protected:
    test_support::TempFolder folder_{"tessarin-panels"};

    // The script's final state drawn, with the given objects hidden first.
    Picture Draw(const std::vector<const char*>& hidden) {
        std::string script = ReadFile(kScripts / GetParam().script);
        for (const char* path : hidden)
            script += std::string("set ") + path + ".active false\nframes 1\n";
        if (hidden.empty())
            script += "frames 1\n";
        const std::string name = "shot" + std::to_string(++drawn_);
        const fs::path file = folder_.Path() / (name + ".scn"), png = folder_.Path() / (name + ".png");
        std::ofstream(file) << script;
        EXPECT_EQ(Render(file, png), "") << script;
        return Picture(png);
    }
    int drawn_ = 0;
};

TEST_P(PanelScreenshotTest, NeighboursLeaveAGapBetweenThem) {
    const Picture whole = Draw({});
    ASSERT_TRUE(whole.Loaded()) << IMG_GetError();
    // Six layout units at the picture's scale, at least a pixel.
    const int gap =
        std::max(1, static_cast<int>(6 * LayoutMap(whole.Width(), whole.Height(), whole.StripTop()).scale));
    for (const auto& [a, b] : GetParam().neighbours) {
        const Picture withoutA = Draw({a.path});
        const Picture withoutB = Draw({b.path});
        ASSERT_TRUE(withoutA.Loaded() && withoutB.Loaded());
        const auto paintedA = PaintedBy(whole, withoutA), paintedB = PaintedBy(whole, withoutB);
        ASSERT_FALSE(paintedA.empty()) << a.name << " paints nothing: the case tests nothing";
        ASSERT_FALSE(paintedB.empty()) << b.name << " paints nothing: the case tests nothing";
        EXPECT_EQ(Crowding(paintedA, paintedB, gap), 0u) << a.name << " runs into " << b.name;
    }
}

constexpr PanelPiece kPayoutCaption{"the COINS caption", "GameGUIController.m_GameOverMenu.children.3"};
constexpr PanelPiece kPayout{"the payout", "GameGUIController.m_GameOverMenu.children.4"};
constexpr PanelPiece kBalanceCoin{"the balance's coin", "GameGUIController.m_GameOverCoinInfo.children.0"};
constexpr PanelPiece kBalance{"the balance", "GameGUIController.m_GameOverCoinInfo.children.1"};
constexpr PanelPiece kDoublerVideo{
    "the doubler's video icon", "GameGUIController.m_GameOverDoublerButton.children.0.children.0.children.1"};
constexpr PanelPiece kDoublerCoin{
    "the doubler's coin",
    "GameGUIController.m_GameOverDoublerButton.children.0.children.0.children.0.children.0"};
constexpr PanelPiece kDoublerAmount{
    "the doubler's amount",
    "GameGUIController.m_GameOverDoublerButton.children.0.children.0.children.0.children.1"};
constexpr PanelPiece kDoublerMultiplier{
    "the doubler's multiplier", "GameGUIController.m_GameOverDoublerButton.children.0.children.0.children.2"};
constexpr PanelPiece kReviveCoin{"the revive balance's coin",
                                 "GameGUIController.m_ReviveMenuCoinInfo.children.0"};
constexpr PanelPiece kReviveBalance{"the revive balance",
                                    "GameGUIController.m_ReviveMenuCoinInfo.children.1"};
constexpr PanelPiece kHeart{"the price's heart", "GameGUIController.m_ReviveButton.children.0.children.0"};
constexpr PanelPiece kPrice{"the price", "GameGUIController.m_ReviveButton.children.0.children.1"};

INSTANTIATE_TEST_SUITE_P(Panels, PanelScreenshotTest,
                         ::testing::Values(PanelCase{"game_over_panel.scn",
                                                     {{kPayoutCaption, kBalanceCoin},
                                                      {kPayout, kBalanceCoin},
                                                      {kBalanceCoin, kBalance},
                                                      {kDoublerVideo, kDoublerCoin},
                                                      {kDoublerCoin, kDoublerAmount},
                                                      {kDoublerAmount, kDoublerMultiplier}}},
                                           PanelCase{"revive_panel.scn",
                                                     {{kReviveCoin, kReviveBalance}, {kHeart, kPrice}}}),
                         [](const auto& info) { return fs::path(info.param.script).stem().string(); });

} // namespace
