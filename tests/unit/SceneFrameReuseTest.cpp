// The scene renderer draws nothing when a frame would draw what the last one drew, and draws the items
// that stood still from a layer it composed once: every change the game makes to the picture must still
// reach the screen in the frame it is made, and a frame drawn over the layer must be exactly the frame
// drawn item by item. Each case changes the play screen one way, above the layer (a label, a fill) or
// inside it (the post's tint), while the renderer draws a standing frame from the list it kept instead
// of noting the tree again: every field the noting reads, and every object made or gone, must make it
// note again. The renderer that has been drawing all along must then show exactly what a new one draws
// on its first frame, where there is no layer yet (once a size changed has settled, as the new one
// rasterises it at once).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PlayGame.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/RedrawEvents.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "gameplay/RandomPlank.h"
#include "tests/support/TargetPixels.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 270, kHeight = 480;

using test_support::PixelsOf;

struct Change {
    const char* name;
    std::function<void(play_test::PlayGame&)> apply;
    int settling = 0; // frames a new size takes to be rasterised, drawn from the nearest meanwhile
};

std::ostream& operator<<(std::ostream& out, const Change& change) {
    return out << change.name;
}

// What a renderer that has drawn nothing before draws of the game as it stands, for a view of
// width x height in a target of the test's size.
std::vector<Uint32> DrawnByNewRenderer(play_test::PlayGame& game, int width = kWidth, int height = kHeight) {
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), play_test::PlayGame::GameData() / "art",
                             play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf", {});
    scene.Draw(game.Engine().GetWorld(), width, height);
    return PixelsOf(target);
}

class SceneFrameReuseTest : public ::testing::TestWithParam<Change> {
protected:
    const fs::path art = play_test::PlayGame::GameData() / "art";
    const fs::path font = play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf";
    sdl::SdlLibraries libraries{0};
    play_test::PlayGame game;
};

TEST_P(SceneFrameReuseTest, TheChangedFrameIsDrawn) {
    game.Launch(kWidth, kHeight);
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), art, font, {});
    // Long enough for every picture to hold its size and the frame to stand.
    for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    ASSERT_FALSE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight)) << "a standing frame is not drawn";
    ASSERT_EQ(PixelsOf(target), DrawnByNewRenderer(game));

    // The first change after standing composes the layer under it; the case's change then comes over
    // that layer, redrawn only around what changed where the rest stands.
    game.Object("HUD/TapTap").position.x += 4;
    ASSERT_TRUE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight));
    ASSERT_EQ(scene.LayersComposed(), 1u) << "the items below the change come from the layer";
    ASSERT_EQ(PixelsOf(target), DrawnByNewRenderer(game));
    for (int i = 0; i < 4; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    const std::vector<Uint32> before = PixelsOf(target);
    const uint64_t noted = scene.ListsNoted();
    ASSERT_FALSE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight));
    ASSERT_EQ(scene.ListsNoted(), noted) << "a standing frame is drawn from the list kept";

    GetParam().apply(game);
    EXPECT_TRUE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight));
    for (int i = 0; i < GetParam().settling; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    const std::vector<Uint32> after = PixelsOf(target);
    EXPECT_NE(after, before) << "the change shows nothing: the case tests nothing";
    EXPECT_EQ(after, DrawnByNewRenderer(game));
}

INSTANTIATE_TEST_SUITE_P(
    PlayScreen, SceneFrameReuseTest,
    ::testing::Values(
        Change{"LabelText", [](play_test::PlayGame& g) { g.Gui().m_Score->text = "57"; }},
        Change{"Picture",
               [](play_test::PlayGame& g) {
                   g.DealLowest(false, true);
                   g.Gui().m_CurrentPlank->SetBumpSprite();
               }},
        Change{"Fill", [](play_test::PlayGame& g) { g.Gui().m_MaterImage->SetFill(0.4f); }},
        Change{"Hidden", [](play_test::PlayGame& g) { g.Object("HUD/TapTap").SetActive(false); }},
        Change{"Moved", [](play_test::PlayGame& g) { g.Object("Column").position.y -= 30; }},
        Change{"Tint",
               [](play_test::PlayGame& g) { g.Object("Makivara").Get<engine::Image>()->color.a = 0.5f; }},
        // A strike: particles, score, meter and the slide at once, once the fist is back to its size.
        Change{"Strike",
               [](play_test::PlayGame& g) {
                   g.DealLowest(true, true);
                   g.StrikeLeft();
                   g.Step(12);
               }},
        Change{"ParentMoved", [](play_test::PlayGame& g) { g.Object("HUD").position.x += 6; }},
        Change{"Turned", [](play_test::PlayGame& g) { g.Object("Makivara").rotation = 12; }},
        Change{"Scaled", [](play_test::PlayGame& g) { g.Object("Makivara").scale.y *= 0.8f; },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"Resized", [](play_test::PlayGame& g) { g.Object("Makivara").size.x -= 20; },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"Mirrored",
               [](play_test::PlayGame& g) {
                   auto& image = *g.Object("Makivara").Get<engine::Image>();
                   image.flipX = !image.flipX;
               }},
        Change{"Locked",
               [](play_test::PlayGame& g) { g.Object("Makivara").Get<engine::Image>()->material = "locked"; },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"RadialFill",
               [](play_test::PlayGame& g) {
                   g.Gui().m_MaterImage->fillMethod = engine::FillMethod::Radial;
                   g.Gui().m_MaterImage->SetFill(0.6f);
               }},
        // Items that go or come with a change of the object's own fields: its items are no longer as many.
        Change{"Emptied", [](play_test::PlayGame& g) { g.Gui().m_MaterImage->SetFill(0); }},
        Change{"TextCleared", [](play_test::PlayGame& g) { g.Gui().m_Score->text.clear(); }},
        Change{"LabelColour", [](play_test::PlayGame& g) { g.Gui().m_Score->color.g = 0.2f; }},
        Change{"FontSize", [](play_test::PlayGame& g) { g.Gui().m_Score->fontSize *= 0.7f; },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"Made",
               [](play_test::PlayGame& g) {
                   engine::GameObject& coin = g.Engine().GetWorld().Create("Extra", &g.Object("HUD"));
                   coin.size = {60, 60};
                   coin.Add<engine::Image>().picture = {"coin.svg"};
               },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"PictureAdded",
               [](play_test::PlayGame& g) {
                   engine::GameObject& hint = g.Object("HUD/TapTap");
                   hint.Add<engine::Image>().picture = {"coin.svg"};
               },
               2 * sdl::SizeSettling::FramesToSettle},
        Change{"Destroyed",
               [](play_test::PlayGame& g) { g.Engine().GetWorld().Destroy(g.Object("HUD/TapTap")); }},
        Change{"DestroyedAndGone",
               [](play_test::PlayGame& g) {
                   g.Engine().GetWorld().Destroy(g.Object("Makivara"));
                   g.Engine().GetWorld().DestroyPending();
               }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// What is drawn over the scene counts in the frame's fingerprint: the frame is drawn again exactly when
// the overlay's fingerprint changes, and the picture kept in between still shows it.
TEST(SceneFrameReuseOverlay, TheOverlayIsDrawnAgainOnlyWhenItChanges) {
    sdl::SdlLibraries libraries{0};
    play_test::PlayGame game;
    game.Launch(kWidth, kHeight);
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), play_test::PlayGame::GameData() / "art",
                             play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf", {});
    int draws = 0;
    SDL_Color colour{255, 0, 255, 255};
    sdl::SceneRenderer::Overlay overlay;
    overlay.draw = [&] {
        ++draws;
        SDL_SetRenderDrawColor(target.Renderer(), colour.r, colour.g, colour.b, colour.a);
        SDL_Rect strip{0, 0, kWidth, 20};
        SDL_RenderFillRect(target.Renderer(), &strip);
    };
    overlay.fingerprint = 1;
    for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay);
    const int settled = draws;
    EXPECT_FALSE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay));
    EXPECT_EQ(draws, settled) << "an unchanged overlay over an unchanged scene is not drawn again";
    EXPECT_EQ(PixelsOf(target)[5 * kWidth + 5], SDL_MapRGBA(target.Surface()->format, 255, 0, 255, 255))
        << "the kept frame still shows the overlay";

    colour = {0, 255, 0, 255};
    overlay.fingerprint = 2;
    EXPECT_TRUE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay));
    EXPECT_EQ(draws, settled + 1);
    EXPECT_EQ(PixelsOf(target)[5 * kWidth + 5], SDL_MapRGBA(target.Surface()->format, 0, 255, 0, 255));

    // A part of the scene redrawn away from where the overlay draws leaves it as it was; one that may
    // touch it draws it again, over the part. (The first move after standing draws all: it composes
    // the layer.)
    game.Object("HUD/TapTap").position.x += 4;
    for (int i = 0; i < 5; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay);
    const int composed = draws;
    overlay.area = SDL_Rect{0, 0, kWidth, 20};
    game.Object("HUD/TapTap").position.x += 4;
    EXPECT_TRUE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay));
    EXPECT_EQ(draws, composed);
    EXPECT_EQ(PixelsOf(target)[5 * kWidth + 5], SDL_MapRGBA(target.Surface()->format, 0, 255, 0, 255));
    overlay.area.reset();
    game.Object("HUD/TapTap").position.x += 4;
    EXPECT_TRUE(scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay));
    EXPECT_EQ(draws, composed + 1);
}

} // namespace

namespace {

class SceneFrameSkip : public ::testing::Test {
protected:
    sdl::SdlLibraries libraries{0};
    play_test::PlayGame game;
    sdl::OffscreenTarget target{kWidth, kHeight};
    sdl::SceneRenderer scene{target.Renderer(),
                             play_test::PlayGame::GameData() / "art",
                             play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf",
                             {}};

    void SetUp() override {
        game.Launch(kWidth, kHeight);
        for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
            scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    }
    bool Draw(int width = kWidth, int height = kHeight) {
        return scene.Draw(game.Engine().GetWorld(), width, height);
    }
};

// The target may have lost its picture (an expose, a resize, a focus change): the next frame is drawn
// whole, the same as before, and the one after it is not.
TEST_F(SceneFrameSkip, AnInvalidatedFrameIsDrawnOnceAgain) {
    ASSERT_FALSE(Draw());
    const std::vector<Uint32> before = PixelsOf(target);
    SDL_SetRenderDrawColor(target.Renderer(), 255, 0, 0, 255);
    SDL_RenderClear(target.Renderer());
    scene.Invalidate();
    EXPECT_TRUE(Draw());
    EXPECT_EQ(PixelsOf(target), before);
    EXPECT_FALSE(Draw());
}

// A frame where the game stepped but nothing on screen moved, even with the game's clock and routines
// running, is not drawn; the first one that moves is.
TEST_F(SceneFrameSkip, SteppingAStandingScreenDrawsNothingUntilSomethingMoves) {
    game.Step(5);
    EXPECT_FALSE(Draw());
    game.Object("Column").position.y -= 1;
    EXPECT_TRUE(Draw());
    EXPECT_FALSE(Draw());
}

// A screen standing for seconds is drawn from its kept list, noted again now and then so that the caches
// see its texts and pictures drawn: none is freed, and a change after it is drawn as a new renderer draws.
TEST_F(SceneFrameSkip, AStandingScreenKeepsItsListAndItsTextures) {
    ASSERT_FALSE(Draw());
    const uint64_t noted = scene.ListsNoted(), textsFreed = scene.Texts().Freed();
    constexpr int kFrames = 300; // five seconds: the texts' cache frees what is not drawn for two
    for (int i = 0; i < kFrames; ++i)
        ASSERT_FALSE(Draw());
    EXPECT_GT(scene.ListsNoted(), noted);
    EXPECT_LT(scene.ListsNoted(), noted + kFrames / 2);
    EXPECT_EQ(scene.Texts().Freed(), textsFreed);

    game.Gui().m_Score->text = "31";
    EXPECT_TRUE(Draw());
    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game));
}

// An object that stays in place but turns or grows (an icon's twitch) has its own items noted again in
// their place, without a walk of the tree; the frame is drawn as a new renderer draws it. The post lies
// in the layer, which let go of the pictures under it: its first turn notes the tree to make them again,
// and the next one notes it once more as the layer composed under the post lets them go again.
TEST_F(SceneFrameSkip, AnObjectTurningInPlaceIsNotedAlone) {
    ASSERT_FALSE(Draw());
    for (float angle : {1.f, 2.f}) {
        game.Object("Makivara").rotation = angle;
        ASSERT_TRUE(Draw());
    }
    const uint64_t noted = scene.ListsNoted();
    for (float angle : {4.f, 9.f, -6.f}) {
        game.Object("Makivara").rotation = angle;
        EXPECT_TRUE(Draw()) << angle;
    }
    EXPECT_EQ(scene.ListsNoted(), noted);
    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game));
}

// A label that changes in place may render its text anew, and the text's cache may then free another
// size of the same text, which a label left alone under it still draws from the kept list: that frame is
// noted whole. The cache keeps three sizes of a text: the standing label's, made first, goes first.
TEST_F(SceneFrameSkip, ANewSizeOfATextDoesNotFreeOneAnotherLabelDraws) {
    auto label = [&](const char* name, float size) -> engine::Label& {
        engine::GameObject& object = game.Engine().GetWorld().Create(name);
        object.position = {540, 960};
        object.size = {600, 200};
        engine::Label& text = object.Add<engine::Label>();
        text.text = "77";
        text.fontSize = size;
        return text;
    };
    label("Standing", 90);
    engine::Label& changing = label("Changing", 40);
    label("Other", 60);
    for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
        Draw();
    const uint64_t noted = scene.ListsNoted(), freed = scene.Texts().Freed();
    changing.align = engine::TextAlign::Left;
    EXPECT_TRUE(Draw());
    ASSERT_GT(scene.Texts().Freed(), freed) << "no size was freed: the case tests nothing";
    EXPECT_EQ(scene.ListsNoted(), noted + 1);
}

// Particles in flight move by themselves: every frame of a burst is noted from the tree.
TEST_F(SceneFrameSkip, ParticlesInFlightAreNotedEveryFrame) {
    game.DealLowest(true, true);
    game.StrikeLeft();
    game.Step(2);
    for (int i = 0; i < 4; ++i) {
        const uint64_t noted = scene.ListsNoted();
        game.Step(1);
        Draw();
        EXPECT_EQ(scene.ListsNoted(), noted + 1) << "frame " << i;
    }
}

// Where only a label changed, only the rectangle around it is drawn again: a pixel far from it keeps what
// the target held, and the label's rows show what a new renderer draws.
TEST_F(SceneFrameSkip, ASmallChangeRedrawsOnlyAroundIt) {
    game.Gui().m_Score->text = "1";
    ASSERT_TRUE(Draw());
    for (int i = 0; i < 4; ++i)
        Draw();
    SDL_Surface* surface = target.Surface();
    const Uint32 red = SDL_MapRGBA(surface->format, 255, 0, 0, 255);
    static_cast<Uint32*>(surface->pixels)[(kHeight - 1) * surface->pitch / 4] = red;

    game.Gui().m_Score->text = "88";
    EXPECT_TRUE(Draw());
    std::vector<Uint32> pixels = PixelsOf(target);
    EXPECT_EQ(pixels[(kHeight - 1) * kWidth], red) << "the bottom left corner was drawn again";

    const std::vector<Uint32> drawn = DrawnByNewRenderer(game);
    pixels[(kHeight - 1) * kWidth] = drawn[(kHeight - 1) * kWidth];
    EXPECT_EQ(pixels, drawn);
}

// Two changes far apart redraw two rectangles, not the one around both: a pixel between them keeps what
// the target held.
TEST_F(SceneFrameSkip, ChangesFarApartRedrawOnlyAroundEach) {
    game.Gui().m_Score->text = "1";
    ASSERT_TRUE(Draw());
    for (int i = 0; i < 4; ++i)
        Draw();
    constexpr int kX = kWidth / 2, kY = 150;
    SDL_Surface* surface = target.Surface();
    const Uint32 red = SDL_MapRGBA(surface->format, 255, 0, 0, 255);
    static_cast<Uint32*>(surface->pixels)[kY * surface->pitch / 4 + kX] = red;

    game.Gui().m_Score->text = "88";
    game.Object("HUD/TapTap").position.x += 4;
    EXPECT_TRUE(Draw());
    std::vector<Uint32> pixels = PixelsOf(target);
    EXPECT_EQ(pixels[kY * kWidth + kX], red) << "the rows between the score and the hint were drawn again";

    const std::vector<Uint32> drawn = DrawnByNewRenderer(game);
    pixels[kY * kWidth + kX] = drawn[kY * kWidth + kX];
    EXPECT_EQ(pixels, drawn);
}

// Another view size (a resize, a banner strip appearing) lays the layer out anew: the frame equals a new
// renderer's at that size, and the old layer is not copied into it.
TEST_F(SceneFrameSkip, AnotherSizeComposesTheLayerAgain) {
    constexpr int kNarrow = kWidth - 40, kShort = kHeight - 60;
    game.Gui().m_Score->text = "11";
    ASSERT_TRUE(Draw());
    ASSERT_EQ(scene.LayersComposed(), 1u);
    // The pictures take their new sizes once those have held (SizeSettling), then the frame stands.
    for (int i = 0; i < 3 * sdl::SizeSettling::FramesToSettle; ++i)
        Draw(kNarrow, kShort);
    game.Gui().m_Score->text = "12";
    EXPECT_TRUE(Draw(kNarrow, kShort));
    EXPECT_EQ(scene.LayersComposed(), 2u);

    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game, kNarrow, kShort));
}

// When an item of the still part moves (a new screen, a new scale), the layer is let go instead of being
// held beside the pictures the next still part needs, and composed again once that part has stood: the
// frame then equals a new renderer's.
TEST_F(SceneFrameSkip, AMovedStillPartLetsItsLayerGoUntilItIsComposedAgain) {
    game.Gui().m_Score->text = "11";
    ASSERT_TRUE(Draw());
    ASSERT_TRUE(scene.HoldsLayer());
    const uint64_t composed = scene.LayersComposed();

    game.Object("Torii").position.y -= 3;
    EXPECT_TRUE(Draw());
    EXPECT_FALSE(scene.HoldsLayer());
    for (int i = 0; i < 4; ++i)
        Draw();
    game.Gui().m_Score->text = "12";
    EXPECT_TRUE(Draw());
    EXPECT_TRUE(scene.HoldsLayer());
    EXPECT_EQ(scene.LayersComposed(), composed + 1);

    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game));
}

// Once the layer is composed, the pictures drawn only under it (the background, the gate, the post) are
// let go: the layer shows them. The frames after it make none of them again; a change under the layer
// makes them again for that frame, and a resize after the layer let them go draws the new size whole;
// each frame equals a new renderer's.
TEST_F(SceneFrameSkip, PicturesUnderTheLayerAreLetGoAndMadeAgainWhenItNoLongerHoldsThem) {
    const size_t standing = scene.Pictures().TextureCount();
    game.Gui().m_Score->text = "11";
    ASSERT_TRUE(Draw());
    ASSERT_TRUE(scene.HoldsLayer());
    const size_t layered = scene.Pictures().TextureCount();
    EXPECT_LT(layered, standing);
    const uint64_t made = scene.Pictures().Made();
    for (const char* score : {"12", "13"}) {
        game.Gui().m_Score->text = score;
        EXPECT_TRUE(Draw());
        EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game)) << score;
    }
    EXPECT_EQ(scene.Pictures().Made(), made);
    EXPECT_EQ(scene.Pictures().TextureCount(), layered);

    game.Object("Torii").position.y -= 3;
    EXPECT_TRUE(Draw());
    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game));
    EXPECT_EQ(scene.Pictures().TextureCount(), standing);
    for (int i = 0; i < 4; ++i)
        Draw();
    game.Gui().m_Score->text = "14";
    EXPECT_TRUE(Draw());
    EXPECT_EQ(scene.Pictures().TextureCount(), layered) << "the new layer lets them go again";

    constexpr int kNarrow = kWidth - 40, kShort = kHeight - 60;
    for (int i = 0; i < 3 * sdl::SizeSettling::FramesToSettle; ++i)
        Draw(kNarrow, kShort);
    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game, kNarrow, kShort));
    game.Gui().m_Score->text = "15";
    EXPECT_TRUE(Draw(kNarrow, kShort));
    EXPECT_EQ(PixelsOf(target), DrawnByNewRenderer(game, kNarrow, kShort));
}

} // namespace

namespace {

TEST(RedrawEvents, WhatMayCostTheWindowItsPictureDrawsAgain) {
    const struct {
        Uint8 event;
        bool redraw;
    } cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_SHOWN, true},
        {SDL_WINDOWEVENT_RESTORED, true},     {SDL_WINDOWEVENT_MAXIMIZED, true},
        {SDL_WINDOWEVENT_RESIZED, true},      {SDL_WINDOWEVENT_SIZE_CHANGED, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true}, {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_MOVED, false},       {SDL_WINDOWEVENT_ENTER, false},
        {SDL_WINDOWEVENT_LEAVE, false},       {SDL_WINDOWEVENT_HIDDEN, false},
        {SDL_WINDOWEVENT_MINIMIZED, false},
    };
    for (const auto& c : cases) {
        SDL_WindowEvent event{};
        event.type = SDL_WINDOWEVENT;
        event.event = c.event;
        EXPECT_EQ(sdl::NeedsRedraw(event), c.redraw) << "window event " << int{c.event};
    }
}

} // namespace
