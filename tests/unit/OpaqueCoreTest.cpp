// The opaque block a picture is copied through without blending: every pixel in it must be opaque (else
// the copy would paint over what shows through), and it must be the large block a plank's wood is, or
// nothing when there is none worth a copy of its own.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "PlayGame.h"
#include "backends/sdl/Letterbox.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/OpaqueCore.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "engine/Image.h"
#include "tests/unit/EngineHarness.h"

namespace {

struct Case {
    const char* name;
    int width, height;
    std::function<bool(int x, int y)> opaque;
    SDL_Rect core;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class OpaqueCoreTest : public ::testing::TestWithParam<Case> {};

TEST_P(OpaqueCoreTest, IsTheLargestOpaqueBlockAboutTheMiddle) {
    const Case& c = GetParam();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
                c.opaque(x, y) ? 0xff806040u : 0x80806040u;
    const SDL_Rect core = sdl::OpaqueCore(*surface);
    SDL_FreeSurface(surface);
    EXPECT_EQ(core.x, c.core.x);
    EXPECT_EQ(core.y, c.core.y);
    EXPECT_EQ(core.w, c.core.w);
    EXPECT_EQ(core.h, c.core.h);
    for (int y = core.y; y < core.y + core.h; ++y)
        for (int x = core.x; x < core.x + core.w; ++x)
            ASSERT_TRUE(c.opaque(x, y)) << "a pixel of the core is not opaque at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, OpaqueCoreTest,
    ::testing::Values(
        // A plank: wood inside a soft rim of 3 pixels.
        Case{"Rim",
             100,
             40,
             [](int x, int y) { return x >= 3 && x < 97 && y >= 3 && y < 37; },
             {3, 3, 94, 34}},
        // A notch cut into the top right: the block below it is larger than the one beside it.
        Case{"Notch",
             100,
             40,
             [](int x, int y) { return x >= 2 && x < 98 && y >= 2 && y < 38 && !(x >= 70 && y < 12); },
             {2, 12, 96, 26}},
        // A ring: the middle shows through, so there is no block about it.
        Case{"Ring",
             60,
             60,
             [](int x, int y) {
                 const int dx = x - 30, dy = y - 30;
                 return dx * dx + dy * dy < 28 * 28 && dx * dx + dy * dy > 10 * 10;
             },
             {0, 0, 0, 0}},
        // Opaque in a thin bar only: less than a quarter of the picture is not worth its own copy.
        Case{"ThinBar", 100, 100, [](int, int y) { return y >= 45 && y < 55; }, {0, 0, 0, 0}},
        Case{"Clear", 40, 40, [](int, int) { return false; }, {0, 0, 0, 0}},
        Case{"Tiny", 6, 6, [](int, int) { return true; }, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawn through its core, a picture shows exactly what one blended copy of it shows, mirrored or not,
// over a background that would show through any pixel the core wrongly holds.
class CoreDrawing : public ::testing::TestWithParam<bool>, public enginetest::EngineRig {};

TEST_P(CoreDrawing, ShowsWhatABlendedCopyShows) {
    constexpr int kWidth = 540, kHeight = 960;
    sdl::SdlLibraries libraries{0};
    const std::filesystem::path art = play_test::PlayGame::GameData() / "art";
    const sdl::Letterbox box = sdl::Letterbox::Fit(kWidth, kHeight);
    const bool mirrored = GetParam();

    engine::GameObject& ground = Create("Ground");
    ground.position = {540, 960};
    ground.size = {1080, 1920};
    ground.Add<engine::Image>().color = {0.2f, 0.9f, 0.3f, 1};
    engine::GameObject& plank = Create("Plank");
    plank.position = {500, 900};
    plank.size = {420, 160};
    auto& image = plank.Add<engine::Image>();
    image.picture = {"plank_wood.svg"};
    image.flipX = mirrored;
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), art,
                             play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf", {});
    scene.Draw(World(), kWidth, kHeight);

    sdl::OffscreenTarget expected(kWidth, kHeight);
    sdl::PictureCache pictures(expected.Renderer(), art, {});
    const int w = static_cast<int>(std::lround(420 * box.scale)),
              h = static_cast<int>(std::lround(160 * box.scale));
    const sdl::Sprite* sprite = pictures.Get("plank_wood.svg", sdl::Look::Normal, w, h);
    ASSERT_NE(sprite, nullptr);
    ASSERT_GT(sprite->core.w, 0) << "the plank has no core: the test tests nothing";
    SDL_SetRenderDrawColor(expected.Renderer(), 0, 0, 0, 255);
    SDL_RenderClear(expected.Renderer());
    const SDL_Rect area = box.Area();
    SDL_SetRenderDrawColor(expected.Renderer(), 51, 230, 77, 255);
    SDL_RenderFillRect(expected.Renderer(), &area);
    SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect dst{static_cast<int>(std::lround(box.X(500) - 420 * box.scale / 2)),
                       static_cast<int>(std::lround(box.Y(900) - 160 * box.scale / 2)), w, h};
    SDL_RenderCopyEx(expected.Renderer(), sprite->texture, nullptr, &dst, 0, nullptr,
                     mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);

    SDL_Surface* a = target.Surface();
    SDL_Surface* b = expected.Surface();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += static_cast<const Uint32*>(a->pixels)[y * a->pitch / 4 + x] !=
                         static_cast<const Uint32*>(b->pixels)[y * b->pitch / 4 + x];
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Plank, CoreDrawing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mirrored" : "AsPainted"; });

} // namespace
