// What the window draws over the game for the desktop services (the local ad network's banner and
// videos, the local game services' screens), who gets the player's input while they are up, and the
// window's link opener.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/LocalAdNetwork.h"
#include "backends/desktop/LocalGameServices.h"
#include "backends/sdl/AdNetworkOverlay.h"
#include "backends/sdl/GameServicesOverlay.h"
#include "backends/sdl/InputMapper.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/OverlayInput.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/TextCache.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Registry.h"
#include "platform/Services.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;
using Kind = engine::Input::PointerEvent::Kind;

// The tests drive the two desktop services through OverlayRig, which steps a bare engine so that
// their answers can arrive. The drawing tests pass the services' views to the overlay drawing
// functions on an offscreen target and probe its pixels at places taken from the same views and
// layouts. The input tests offer made-up SDL events to OverlayInput first and pass only those it
// refuses on to InputMapper and the engine's Input. What the game saw is then read one input frame
// at a time.
constexpr int kW = 540, kH = 960;

// Each channel may be off by the tolerance, and alpha is ignored. A tolerance of 0 is used where
// the white picture must be untouched.
bool Near(SDL_Color c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string Describe(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A bare engine with the two desktop services on it, stepped frame by frame; the ad network answers at
// once and its videos count down from 5 seconds.
class OverlayRig {
public:
    OverlayRig() {
        std::string pattern = (fs::temp_directory_path() / "tessarin-overlay-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string of its
        // own. Each rig thereby gets a separate folder for the game services.
        folder = mkdtemp(pattern.data());
        ads = std::make_unique<desktop::LocalAdNetwork>(engine,
                                                        desktop::LocalAdNetwork::Options{1, 1, 0, 0, 5}, 3);
        gameServices = std::make_unique<desktop::LocalGameServices>(engine, folder);
    }
    ~OverlayRig() {
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        fs::remove_all(folder, ec);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1 / 60.0, 1 / 60.0);
    }

    std::shared_ptr<platform::Banner> ShowBanner() {
        auto banner = ads->CreateBanner("banner", platform::BannerPosition::Top);
        banner->Load();
        // The load is answered through the engine, so frames must pass before the banner can be
        // seen.
        Frames(2);
        return banner;
    }
    // A video on screen; `closed` counts its close answers.
    std::shared_ptr<platform::RewardedVideo> ShowVideo() {
        std::shared_ptr<platform::RewardedVideo> video;
        // The callback writes to a local variable by reference. That holds only because the frames
        // below deliver the answer before this method returns.
        ads->LoadRewardedVideo("rewarded", [&video](auto loaded, auto) { video = loaded; });
        Frames(2);
        if (video) {
            video->onClosed = [this] { ++closed; };
            video->Show("freeCoin", nullptr);
        }
        // Null when no video was loaded, so each test that goes on to use the video's view or
        // input checks for it first.
        return video;
    }

    fs::path folder;
    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
    std::unique_ptr<desktop::LocalAdNetwork> ads;
    std::unique_ptr<desktop::LocalGameServices> gameServices;
    int closed = 0;
};

// ---------------------------------------------------------------------------------------------------
// Drawing

class SdlOverlayDrawTest : public ::testing::Test {
protected:
    SdlOverlayDrawTest() { Clear(); }

    // The game under the overlays, as a plain white picture.
    void Clear() {
        SDL_SetRenderDrawBlendMode(target.Renderer(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target.Renderer(), 255, 255, 255, 255);
        SDL_RenderClear(target.Renderer());
    }
    // Rows are stepped by pitch, which counts bytes and may be more than the width times four. Red
    // is in bits 16 to 23 of a pixel, green and blue below it; the alpha byte is not read and 255
    // is returned in its place. Positions are cut to whole pixels and must lie inside the target.
    SDL_Color At(float x, float y) {
        SDL_Surface* s = target.Surface();
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<int>(y) * s->pitch;
        Uint32 p = reinterpret_cast<const Uint32*>(row)[static_cast<int>(x)];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    // The right and bottom edges are excluded, and fractional edges are cut down to whole pixels.
    int Count(const SDL_FRect& r, bool (*test)(SDL_Color)) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                n += test(At(static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
        return n;
    }
    // Glyphs: dark text on the overlays' light faces, white text on dark or red ones.
    int DarkPixels(const SDL_FRect& r) {
        // Only meaningful on a light face: the text and outline brown 3a2418 adds up to 118 and
        // counts, the banner's face fff4a0 adds up to 659 and does not, but the video's background
        // 221e1e adds up to 94 and would count as well.
        return Count(r, [](SDL_Color c) { return c.r + c.g + c.b < 300; });
    }
    int WhitePixels(const SDL_FRect& r) {
        // The list's cream face fff8e8 passes this test too, as its blue is 232, so it is of use
        // only on dark or red areas such as the title band.
        return Count(r, [](SDL_Color c) { return c.r > 230 && c.g > 230 && c.b > 230; });
    }
    void DrawAds() { sdl::DrawAdOverlay(target.Renderer(), texts, rig.ads->ViewFor(kW, kH), kW, kH); }
    void DrawScreen() {
        sdl::DrawGameServicesOverlay(target.Renderer(), texts, rig.gameServices->Screen(), kW, kH);
    }

    // The members are built in this order for a reason: the driver must be chosen before SDL
    // starts, and the text cache needs the target's renderer. They are torn down in reverse, so
    // the textures go before the renderer does.
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    sdl::SdlLibraries libraries{0};
    sdl::OffscreenTarget target{kW, kH};
    sdl::TextCache texts{target.Renderer(), fs::path(TESSARIN_DATA) / "fonts" / "DejaVuSans-Bold.ttf", {}};
    OverlayRig rig;
};

TEST_F(SdlOverlayDrawTest, TheBannerAndTheVideoAreDrawnWhereTheirRectsAre) {
    DrawAds();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 255, 255, 255, 0)) << "nothing to draw yet";

    auto banner = rig.ShowBanner();
    const desktop::LocalAdNetwork::View shown = rig.ads->ViewFor(kW, kH);
    ASSERT_TRUE(shown.banner);
    // The probes below are placed from the rectangle the view reports, so they follow the banner
    // if its size changes.
    const auto strip = shown.bannerRect;
    Clear();
    DrawAds();
    // The strip's face near its right end, its outline at its edge, the game just below it.
    EXPECT_TRUE(Near(At(strip.x + strip.w - 12, strip.y + strip.h / 2), 0xff, 0xf4, 0xa0))
        << Describe(At(strip.x + strip.w - 12, strip.y + strip.h / 2));
    EXPECT_TRUE(Near(At(strip.x + 1, strip.y + strip.h / 2), 0x3a, 0x24, 0x18));
    EXPECT_TRUE(Near(At(kW / 2, strip.y + strip.h + 4), 255, 255, 255, 0));
    EXPECT_GT(DarkPixels({strip.x + strip.w / 3, strip.y, strip.w / 2, strip.h}), 100) << "the banner's text";

    auto video = rig.ShowVideo();
    ASSERT_NE(video, nullptr);
    // The view is a snapshot, so it has to be read again once the video is up.
    const desktop::LocalAdNetwork::View covered = rig.ads->ViewFor(kW, kH);
    ASSERT_TRUE(covered.video);
    const auto close = covered.closeRect;
    Clear();
    DrawAds();
    // The whole window is the video's: no white left, the banner included.
    for (auto [x, y] : {std::pair{2.f, 2.f}, {kW - 2.f, kH - 2.f}, {2.f, kH - 2.f}, {kW / 2.f, strip.h / 2}})
        EXPECT_TRUE(Near(At(x, y), 0x22, 0x1e, 0x1e)) << x << "," << y << ": " << Describe(At(x, y));
    // The close control: a light face with a dark cross through its middle.
    EXPECT_TRUE(Near(At(close.x + close.w / 2, close.y + close.h * 0.18f), 0xdf, 0xe3, 0xe7))
        << Describe(At(close.x + close.w / 2, close.y + close.h * 0.18f));
    EXPECT_TRUE(Near(At(close.x + close.w / 2, close.y + close.h / 2), 0x3a, 0x24, 0x18));
    // A point 35 percent in from the left and from the top lies on the diagonal, so one stroke of
    // the cross runs through it.
    EXPECT_TRUE(Near(At(close.x + close.w * 0.35f, close.y + close.h * 0.35f), 0x3a, 0x24, 0x18));
    EXPECT_TRUE(Near(At(close.x - 3, close.y + close.h / 2), 0x22, 0x1e, 0x1e)) << "the cross stays inside";
    // The card in the middle, with the title and the countdown on it.
    EXPECT_TRUE(Near(At(kW * 0.1f, kH * 0.45f), 0xff, 0xd2, 0x7a)) << Describe(At(kW * 0.1f, kH * 0.45f));
    // This area spans x from 81 to 459 and y from 345 to 403, inside the card, so the dark pixels
    // there are glyphs and not the video's background.
    EXPECT_GT(DarkPixels({kW * 0.15f, kH * 0.36f, kW * 0.7f, kH * 0.06f}), 100) << "the title";
}

TEST_F(SdlOverlayDrawTest, AServicesScreenDimsTheGameAndHighlightsWhatIsComplete) {
    DrawScreen();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 255, 255, 255, 0)) << "no screen open";

    rig.gameServices->ReportProgress("bronze_monkey", 100, nullptr);
    rig.gameServices->ReportProgress("silver_monkey", 40, nullptr);
    rig.gameServices->ShowAchievementsUI();
    DrawScreen();
    // Laid out for the two achievements reported above, with the window size used for drawing, so
    // that its rectangles match what is on the target.
    const sdl::GameServicesLayout layout = sdl::LayOutGameServices(2, kW, kH);
    const float left = layout.list.x + 6;
    // The game dimmed around the panel, as the game's own dims do (black at 0xa6).
    EXPECT_TRUE(Near(At(layout.panel.x / 2, kH / 2), 89, 89, 89, 3))
        << Describe(At(layout.panel.x / 2, kH / 2));
    // Black at 0xa6, which is 166 of 255, leaves 255 - 166 = 89 of the white. This probe lies
    // halfway between the panel's bottom and the window's.
    EXPECT_TRUE(Near(At(kW / 2, (layout.panel.y + layout.panel.h + kH) / 2), 89, 89, 89, 3));
    EXPECT_TRUE(Near(At(layout.panel.x + 2, layout.panel.y + 2), 89, 89, 89, 3))
        << "outside the rounded corner";
    EXPECT_TRUE(Near(At(layout.band.x + 8, layout.band.y + layout.band.h / 2), 0xe2, 0x4b, 0x34));
    EXPECT_GT(WhitePixels(layout.band), 100) << "the title";
    // The unlocked achievement's row is gold, the other plain; both show their name and value.
    const SDL_FRect unlocked = layout.Row(0), progress = layout.Row(1);
    EXPECT_TRUE(Near(At(left, unlocked.y + unlocked.h / 2), 0xff, 0xe2, 0x7a))
        << Describe(At(left, unlocked.y + unlocked.h / 2));
    EXPECT_TRUE(Near(At(left, progress.y + progress.h / 2), 0xf1, 0xdc, 0xb4))
        << Describe(At(left, progress.y + progress.h / 2));
    for (const SDL_FRect& row : {unlocked, progress}) {
        EXPECT_GT(DarkPixels({row.x, row.y, row.w / 2, row.h}), 50) << "the name, left";
        EXPECT_GT(DarkPixels({row.x + row.w * 0.7f, row.y, row.w * 0.3f, row.h}), 50) << "the value, right";
    }
    // With only two rows recorded, the place of a third must show the list's own face.
    const SDL_FRect below = layout.Row(2);
    EXPECT_TRUE(Near(At(left, below.y + below.h / 2), 0xff, 0xf8, 0xe8)) << "no third row";

    // With nothing recorded the placeholder is where the first row would be.
    ASSERT_TRUE(rig.gameServices->CloseScreen());
    rig.gameServices->ShowLeaderboardsUI();
    // The achievements are still on the target and their dark text would be counted as the
    // placeholder's, so the picture is wiped first.
    Clear();
    DrawScreen();
    // A layout for no rows still has a usable first row, which is where the placeholder goes.
    const SDL_FRect first = sdl::LayOutGameServices(0, kW, kH).Row(0);
    EXPECT_GT(DarkPixels(first), 100) << "the placeholder";
    EXPECT_FALSE(Near(At(left, first.y + first.h / 2), 0xff, 0xe2, 0x7a)) << "no row";
}

// The windows have the layout's own shape, a wide one and a very tall, narrow one. Even 40 rows
// have to end inside the list with some height left, and the small allowances are for float
// rounding.
TEST(SdlGameServicesLayout, RowsFitTheListInAnyWindow) {
    for (auto [w, h] : {std::pair{540, 960}, {1920, 1080}, {333, 2000}})
        for (size_t rows : {1u, 12u, 40u}) {
            const sdl::GameServicesLayout layout = sdl::LayOutGameServices(rows, w, h);
            const SDL_FRect last = layout.Row(rows - 1);
            EXPECT_LE(last.y + last.h, layout.list.y + layout.list.h + 0.01f) << w << "x" << h << " " << rows;
            EXPECT_GT(last.h, 0);
            EXPECT_GE(layout.panel.x, 0);
            EXPECT_LE(layout.panel.x + layout.panel.w, static_cast<float>(w) + 0.5f);
            EXPECT_LE(layout.panel.y + layout.panel.h, static_cast<float>(h) + 0.5f);
        }
}

TEST_F(SdlOverlayDrawTest, SteadyFramesAllocateNothing) {
    auto banner = rig.ShowBanner();
    rig.gameServices->ReportScore("highscore", 1234, nullptr);
    rig.gameServices->ShowLeaderboardsUI();
    // The views as the window reads them each frame (their texts are the services' own).
    const desktop::GameServicesScreen screen = rig.gameServices->Screen();
    // Read before the video starts, so this view draws the banner while the one read after it
    // draws the video. Each measured frame thus goes through both ways of drawing.
    const desktop::LocalAdNetwork::View bannerView = rig.ads->ViewFor(kW, kH);
    auto video = rig.ShowVideo();
    const desktop::LocalAdNetwork::View videoView = rig.ads->ViewFor(kW, kH);
    auto frame = [&] {
        sdl::DrawGameServicesOverlay(target.Renderer(), texts, screen, kW, kH);
        sdl::DrawAdOverlay(target.Renderer(), texts, bannerView, kW, kH);
        sdl::DrawAdOverlay(target.Renderer(), texts, videoView, kW, kH);
        texts.EndFrame();
    };
    // The first frames may allocate, as the cache renders its texts and waits for their sizes to
    // settle. Counting starts only after them.
    for (int i = 0; i < 10; ++i)
        frame();
    test_support::AllocationCounter counter;
    for (int i = 0; i < 60; ++i)
        frame();
    // The count is copied before the check, so that nothing the assertion itself allocates can be
    // included.
    const std::size_t allocations = counter.Count();
    EXPECT_EQ(allocations, 0u);
}

// ---------------------------------------------------------------------------------------------------
// Input

SDL_Event Mouse(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    return e;
}

// SDL gives finger positions as fractions of the window, so the pixels are divided by its size: x
// 100 becomes about 0.185 and y 800 about 0.833.
SDL_Event Finger(bool down, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / kW;
    e.tfinger.y = y / kH;
    return e;
}

SDL_Event Key(bool down, SDL_Scancode code) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event PadButton(bool down, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// Events through the overlays to the game's input, as the window's loop hands them on.
class SdlOverlayInputTest : public ::testing::Test {
protected:
    // Points and pixels are set to the same size, so a click at 200, 500 needs no scaling on its
    // way to the game.
    SdlOverlayInputTest() { mapper.SetWindowSize(kW, kH, kW, kH); }

    // Whether the overlays took each event; what the game got is read with Game().
    std::vector<bool> Send(const std::vector<SDL_Event>& events) {
        std::vector<bool> taken;
        for (const SDL_Event& e : events) {
            // The overlays are asked first, and an event they take never gets to the mapper. This
            // is the order the input tests depend on.
            taken.push_back(overlays.Take(e, mapper));
            if (!taken.back())
                mapper.Handle(e, input);
        }
        return taken;
    }
    struct Seen {
        std::vector<Kind> pointers;
        bool escape = false, left = false;
    };
    Seen Game() {
        // Beginning a frame turns the events queued since the last call into this frame's. Each
        // call therefore reports only what is new, and a second call in a row would see no new
        // presses.
        input.BeginFrame();
        Seen seen;
        for (const auto& e : input.FramePointerEvents())
            seen.pointers.push_back(e.kind);
        seen.escape = input.KeyWentDown(engine::Key::Escape);
        seen.left = input.KeyWentDown(engine::Key::Left);
        return seen;
    }
    desktop::LocalAdNetwork::Rect Close() { return rig.ads->ViewFor(kW, kH).closeRect; }

    OverlayRig rig;
    sdl::InputMapper mapper;
    engine::Input input;
    // The callbacks go by position: the first offers a press to the ads and tells whether they
    // took it, the second tells whether a video covers the window, and the third closes a services
    // screen and tells whether one was open. They use the rig, which is declared before them.
    sdl::OverlayInput overlays{{
        [this](float x, float y) { return rig.ads->Tap(x, y, kW, kH); },
        [this] { return rig.ads->CoversWindow(); },
        [this] { return rig.gameServices->CloseScreen(); },
    }};
};

TEST_F(SdlOverlayInputTest, ATapOnTheCloseControlClosesTheVideoAndNeverReachesTheGame) {
    auto video = rig.ShowVideo();
    ASSERT_NE(video, nullptr);
    // Taken while the video is up, since the press below closes it and later views no longer show
    // its control.
    const auto close = Close();
    const float cx = close.x + close.w / 2, cy = close.y + close.h / 2;

    EXPECT_EQ(Send({Mouse(true, cx, cy)}), std::vector<bool>{true});
    EXPECT_FALSE(rig.ads->CoversWindow());
    // The video is already gone by now, yet the release must still be taken, or the game would get
    // an Up without a Down.
    EXPECT_EQ(Send({Mouse(false, cx, cy)}), std::vector<bool>{true}) << "the release goes with its press";
    EXPECT_TRUE(Game().pointers.empty());
    // The view changes at once, but the close answer comes through the engine and is counted only
    // after frames have run.
    rig.Frames(2);
    EXPECT_EQ(rig.closed, 1);

    // With the video gone, the same place is the game's again.
    EXPECT_EQ(Send({Mouse(true, cx, cy), Mouse(false, cx, cy)}), (std::vector<bool>{false, false}));
    EXPECT_EQ(Game().pointers, (std::vector<Kind>{Kind::Down, Kind::Up}));
}

TEST_F(SdlOverlayInputTest, WhileAVideoCoversTheWindowNothingElseReachesTheGame) {
    // A finger already down on the game when the video starts.
    EXPECT_EQ(Send({Finger(true, 7, 100, 800)}), std::vector<bool>{false});
    EXPECT_EQ(Game().pointers, std::vector<Kind>{Kind::Down});
    auto video = rig.ShowVideo();
    ASSERT_NE(video, nullptr);
    // None of these touches the close control. Escape is among them to show that it does not
    // dismiss a video.
    const std::vector<SDL_Event> events = {
        Mouse(true, kW / 2.f, kH / 2.f),
        Mouse(false, kW / 2.f, kH / 2.f),
        Finger(true, 8, 50, 900),
        Finger(false, 8, 50, 900),
        Key(true, SDL_SCANCODE_LEFT),
        Key(true, SDL_SCANCODE_ESCAPE),
        PadButton(true, SDL_CONTROLLER_BUTTON_A),
    };
    EXPECT_EQ(Send(events), std::vector<bool>(events.size(), true));
    EXPECT_TRUE(rig.ads->CoversWindow()) << "only the close control closes it";
    Seen seen = Game();
    EXPECT_TRUE(seen.pointers.empty());
    EXPECT_FALSE(seen.left);
    EXPECT_FALSE(seen.escape);

    // Releases of what the game saw pressed still reach it, so nothing stays held under the video.
    EXPECT_EQ(Send({Finger(false, 7, 100, 800), Key(false, SDL_SCANCODE_LEFT)}),
              (std::vector<bool>{false, false}));
    // The single Up is finger 7's. The Left key's release gets through although its press was
    // taken, which changes nothing as the game never held that key.
    EXPECT_EQ(Game().pointers, std::vector<Kind>{Kind::Up});
    EXPECT_FALSE(input.KeyHeld(engine::Key::Left));
}

TEST_F(SdlOverlayInputTest, TheBannerTakesOnlyThePressesOnIt) {
    auto banner = rig.ShowBanner();
    const auto strip = rig.ads->ViewFor(kW, kH).bannerRect;
    EXPECT_EQ(Send({Mouse(true, kW / 2.f, strip.h / 2), Mouse(false, kW / 2.f, strip.h / 2)}),
              (std::vector<bool>{true, true}));
    EXPECT_TRUE(Game().pointers.empty());
    // A banner does not cover the window, so keys and presses below the strip pass.
    EXPECT_EQ(Send({Mouse(true, kW / 2.f, strip.h + 20), Key(true, SDL_SCANCODE_LEFT)}),
              (std::vector<bool>{false, false}));
    Seen seen = Game();
    EXPECT_EQ(seen.pointers, std::vector<Kind>{Kind::Down});
    EXPECT_TRUE(seen.left);
    EXPECT_EQ(Send({Mouse(false, kW / 2.f, strip.h + 20)}), std::vector<bool>{false});
    // Reads and discards the release, so that the next check sees only the events sent after it.
    Game();

    // A press on the banner whose release is lost (the window lost focus) leaves the next press and
    // its release to the game.
    EXPECT_EQ(Send({Mouse(true, kW / 2.f, strip.h / 2), Mouse(true, kW / 2.f, strip.h + 20),
                    Mouse(false, kW / 2.f, strip.h + 20)}),
              (std::vector<bool>{true, false, false}));
    // If the lost press on the banner were still remembered, this release would be swallowed and
    // the game's pointer would stay down.
    EXPECT_EQ(Game().pointers, (std::vector<Kind>{Kind::Down, Kind::Up}));
}

TEST_F(SdlOverlayInputTest, EscapeOrATapClosesAServicesScreenAndNeitherReachesTheGame) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> close; // closes the screen, taken whole
    };
    const Case cases[] = {
        {"Escape", {Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE)}},
        {"a gamepad's Back",
         {PadButton(true, SDL_CONTROLLER_BUTTON_BACK), PadButton(false, SDL_CONTROLLER_BUTTON_BACK)}},
        {"a click", {Mouse(true, 200, 500), Mouse(false, 200, 500)}},
        {"a touch", {Finger(true, 3, 200, 500), Finger(false, 3, 200, 500)}},
    };
    for (const Case& c : cases) {
        rig.gameServices->ShowLeaderboardsUI();
        Send({c.close.front()});
        // Checked between the two events, so it is the press that closes the screen and not the
        // release.
        EXPECT_EQ(rig.gameServices->Screen().open, desktop::GameServicesScreen::Kind::None) << c.what;
        // The screen is closed by now. A pointer's release still has to be taken here, or the
        // check for no pointer events would find an Up.
        Send({c.close.back()});
        Seen seen = Game();
        EXPECT_TRUE(seen.pointers.empty()) << c.what;
        EXPECT_FALSE(seen.escape) << c.what;
        EXPECT_FALSE(input.KeyHeld(engine::Key::Escape)) << c.what;
    }
    // Other keys go on to the game under the screen; with the screen closed, Escape is the game's.
    rig.gameServices->ShowAchievementsUI();
    EXPECT_EQ(Send({Key(true, SDL_SCANCODE_LEFT)}), std::vector<bool>{false});
    EXPECT_TRUE(Game().left);
    // The first press closes the screen and is taken. Its release is passed on, unlike a
    // pointer's, and does no harm since the game holds no Escape; the second press is then an
    // ordinary one for the game.
    EXPECT_EQ(Send({Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE),
                    Key(true, SDL_SCANCODE_ESCAPE)}),
              (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Game().escape);
}

} // namespace
