// Under the software renderer a turned particle is copied from the nearest of its picture's turns, made
// once over the first frames it shows (sdl::TurnedTextures), instead of being turned exactly at every
// draw. The picture must stay what exact turning draws: a burst drawn by the scene renderer is compared
// with the same particles each turned exactly by SDL, over a black target.
//
// The tolerance: a turn is at most half a step (2.8 degrees) off, the turned copy is scaled after turning
// where exact drawing scales first, and SDL places its own turned copy by whole pixels of its own
// rounding; all three move edges by about a pixel. Seen in blocks of 4 x 4 pixels, the burst drawn from
// the turns stays within 10 levels of 255 (a mean over the blocks either covers; 5 to 8 measured) of
// the exact one, while the same burst moved by 3 pixels is 19 to 26 levels away.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlayGame.h"
#include "backends/sdl/Letterbox.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/TurnedTextures.h"
#include "engine/Particles.h"
#include "tests/support/TargetPixels.h"
#include "tests/unit/EngineHarness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kTolerance = 10;

using test_support::PixelsOf;

// The mean difference of a channel, in levels of 255, between the two pictures seen in blocks of 4 x 4
// pixels (each block's mean), over the blocks either drawing covers: a particle placed half a pixel
// apart, as SDL's own rounding of a turned copy does, moves little of a block; one turned or moved a
// few pixels moves much.
double BlockDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    constexpr int kBlock = 4;
    double sum = 0;
    size_t covered = 0;
    for (int by = 0; by < kHeight; by += kBlock)
        for (int bx = 0; bx < kWidth; bx += kBlock) {
            int meanA[3] = {}, meanB[3] = {};
            bool any = false;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) {
                    const size_t i = static_cast<size_t>(y * kWidth + x);
                    any = any || ((a[i] | b[i]) & 0xffffff) != 0;
                    for (int c = 0; c < 3; ++c) {
                        meanA[c] += static_cast<int>((a[i] >> (8 * c)) & 0xff);
                        meanB[c] += static_cast<int>((b[i] >> (8 * c)) & 0xff);
                    }
                }
            if (!any)
                continue;
            ++covered;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(meanA[c] - meanB[c]) / double{kBlock * kBlock};
        }
    return covered ? sum / (3.0 * static_cast<double>(covered)) : 0;
}

class TurnedParticles : public ::testing::TestWithParam<const char*>, public enginetest::EngineRig {
protected:
    const fs::path art = play_test::PlayGame::GameData() / "art";
    sdl::SdlLibraries libraries{0};
    const sdl::Letterbox box = sdl::Letterbox::Fit(kWidth, kHeight);

    engine::Particles& Burst() {
        engine::ParticleEffect effect;
        effect.picture = {GetParam()};
        effect.burst = 16;
        effect.lifetime = 1;
        effect.speedMin = 200, effect.speedMax = 500;
        effect.gravity = 0;
        effect.sizeStart = 60, effect.sizeEnd = 30;
        effect.colorStart = {1, 0.9f, 0.7f, 1};
        effect.colorEnd = {0.7f, 0.5f, 0.2f, 0.6f};
        engine::GameObject& object = Create("Burst");
        object.position = {540, 960};
        auto& particles = object.Add<engine::Particles>(effect);
        particles.Play();
        for (int i = 0; i < 20; ++i)
            Step(1.0 / 60);
        return particles;
    }

    // Each particle turned exactly, as SDL turns a copy; shift added to every one's place.
    std::vector<Uint32> DrawnExactly(const engine::Particles& particles, float shift) {
        sdl::OffscreenTarget target(kWidth, kHeight);
        sdl::PictureCache pictures(target.Renderer(), art, {});
        const engine::ParticleEffect& e = particles.effect;
        const int largest = static_cast<int>(std::ceil(std::max(e.sizeStart, e.sizeEnd) * box.scale));
        const sdl::Sprite* sprite = pictures.Get(e.picture.name, sdl::Look::Normal, largest, largest);
        EXPECT_NE(sprite, nullptr);
        if (!sprite)
            return {};
        const engine::Vec2 origin = particles.Object().position;
        for (const engine::Particle& p : particles.Alive()) {
            const float t = engine::Clamp01(p.age / p.life);
            const float size = (e.sizeStart + (e.sizeEnd - e.sizeStart) * t) * box.scale;
            auto channel = [&](float from, float to) {
                return static_cast<Uint8>(std::lround(engine::Clamp01(from + (to - from) * t) * 255.f));
            };
            SDL_SetTextureColorMod(sprite->texture, channel(e.colorStart.r, e.colorEnd.r),
                                   channel(e.colorStart.g, e.colorEnd.g),
                                   channel(e.colorStart.b, e.colorEnd.b));
            SDL_SetTextureAlphaMod(sprite->texture, channel(e.colorStart.a, e.colorEnd.a));
            SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
            const SDL_FRect dst{box.X(origin.x + p.position.x) - size / 2 + shift,
                                box.Y(origin.y + p.position.y) - size / 2, size, size};
            const SDL_FPoint centre{size / 2, size / 2};
            SDL_RenderCopyExF(target.Renderer(), sprite->texture, nullptr, &dst, -p.rotation, &centre,
                              SDL_FLIP_NONE);
        }
        return PixelsOf(target);
    }
};

TEST_P(TurnedParticles, AreDrawnAsExactTurningDrawsThem) {
    const engine::Particles& particles = Burst();
    ASSERT_GE(particles.Alive().size(), 10u);
    sdl::OffscreenTarget target(kWidth, kHeight);
    sdl::SceneRenderer scene(target.Renderer(), art,
                             play_test::PlayGame::GameData() / "fonts" / "DejaVuSans-Bold.ttf", {});
    // The turns are made over the first frames the particles are drawn; those frames turn them exactly.
    ASSERT_TRUE(scene.Draw(World(), kWidth, kHeight));
    EXPECT_EQ(BlockDifference(PixelsOf(target), DrawnExactly(particles, 0)), 0);
    for (int i = 0; i < sdl::TurnedTextures::Steps / sdl::TurnedTextures::StepsPerFrame; ++i)
        scene.Draw(World(), kWidth, kHeight);
    scene.Invalidate();
    ASSERT_TRUE(scene.Draw(World(), kWidth, kHeight));
    const std::vector<Uint32> drawn = PixelsOf(target);

    const double near = BlockDifference(drawn, DrawnExactly(particles, 0));
    EXPECT_GT(near, 0) << "drawn exactly: the turns were not used";
    EXPECT_LT(near, kTolerance);
    // What the tolerance tells apart: the particles a few pixels off.
    EXPECT_GT(BlockDifference(drawn, DrawnExactly(particles, 3)), 1.5 * kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Pictures, TurnedParticles,
                         ::testing::Values("particle_wood_chip.svg", "particle_dust.svg",
                                           "particle_star.svg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(9, name.find('.') - 9);
                         });

} // namespace
