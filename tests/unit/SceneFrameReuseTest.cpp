// The scene renderer copies the frame it composed last when a frame would draw the same, instead of
// drawing it again: every change the game makes to the picture must still reach the screen in the frame
// it is made. Each case changes the play screen one way; a renderer that has been drawing all along must
// then show exactly what a new one draws.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PlayGame.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "gameplay/RandomPlank.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 270, kHeight = 480;

std::vector<Uint32> PixelsOf(sdl::OffscreenTarget& target) {
    SDL_Surface* surface = target.Surface();
    std::vector<Uint32> pixels(static_cast<size_t>(surface->w * surface->h));
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y * surface->w)],
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                    static_cast<size_t>(surface->w) * sizeof(Uint32));
    return pixels;
}

struct Change {
    const char* name;
    std::function<void(play_test::PlayGame&)> apply;
};

std::ostream& operator<<(std::ostream& out, const Change& change) {
    return out << change.name;
}

class SceneFrameReuseTest : public ::testing::TestWithParam<Change> {
protected:
    const fs::path art = play_test::PlayGame::GameData() / "art";
    const fs::path font = play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf";
    sdl::SdlLibraries libraries{0};
    play_test::PlayGame game;

    std::vector<Uint32> DrawnByNewRenderer() {
        sdl::OffscreenTarget target(kWidth, kHeight);
        sdl::SceneRenderer scene(target.Renderer(), art, font, {});
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
        return PixelsOf(target);
    }
};

TEST_P(SceneFrameReuseTest, TheChangedFrameIsDrawn) {
    game.Launch(kWidth, kHeight);
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), art, font, {});
    // Long enough for every picture to hold its size and for the frame to be copied, not drawn.
    for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
        scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    const std::vector<Uint32> before = PixelsOf(target);
    ASSERT_EQ(before, DrawnByNewRenderer());

    GetParam().apply(game);
    scene.Draw(game.Engine().GetWorld(), kWidth, kHeight);
    const std::vector<Uint32> after = PixelsOf(target);
    EXPECT_NE(after, before) << "the change shows nothing: the case tests nothing";
    EXPECT_EQ(after, DrawnByNewRenderer());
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
               }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// What is drawn over the scene goes into the same composed frame: it is drawn again exactly when its
// fingerprint changes, and the copied frame still shows it.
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
    scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay);
    EXPECT_EQ(draws, settled) << "an unchanged overlay over an unchanged scene is not drawn again";
    EXPECT_EQ(PixelsOf(target)[5 * kWidth + 5], SDL_MapRGBA(target.Surface()->format, 255, 0, 255, 255))
        << "the copied frame still shows the overlay";

    colour = {0, 255, 0, 255};
    overlay.fingerprint = 2;
    scene.Draw(game.Engine().GetWorld(), kWidth, kHeight, &overlay);
    EXPECT_EQ(draws, settled + 1);
    EXPECT_EQ(PixelsOf(target)[5 * kWidth + 5], SDL_MapRGBA(target.Surface()->format, 0, 255, 0, 255));
}

} // namespace
