// A picture turned from its copy at the drawn size must be the very pixels SDL's software renderer
// turns from the picture itself, which scales it first: whatever the size, turn, tint, mirroring or part.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "backends/sdl/ScaledTextures.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
using RendererPtr = std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)>;

// The target leaves room for each case's picture at its angle: the farthest corner lies about 39
// pixels from the centre, and no centre is nearer than 47 to an edge.
constexpr int kSide = 43, kTarget = 120;

// Every pixel its own colour and alpha, from clear to opaque, so that a pixel taken from a neighbour
// or blended twice shows.
SurfacePtr Picture() {
    // The surface owns its pixels and is freed with its SurfacePtr.
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888),
                       SDL_FreeSurface);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Alpha and blue wrap at 256: the last pixel, x and y both 42, has alpha 378 % 256 =
            // 122. Red and green stop at 42 * 5 = 210, so together they tell column and row
            // without wrapping.
            const auto a = static_cast<uint32_t>((x * 6 + y * 3) % 256);
            const auto r = static_cast<uint32_t>(x * 5), g = static_cast<uint32_t>(y * 5);
            const auto b = static_cast<uint32_t>((x * y) % 256);
            // The pitch is in bytes and may include padding, so it is divided by the four bytes of
            // a pixel to step from row to row.
            static_cast<uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] =
                a << 24 | r << 16 | g << 8 | b;
        }
    return picture;
}

// The target's background: a pattern, so that blending shows too.
void Background(SDL_Surface* target) {
    // Red changes with the column and blue with the row, at full alpha, so a picture blended one
    // pixel off gives another result.
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            static_cast<uint32_t*>(target->pixels)[y * target->pitch / 4 + x] =
                0xff000000u | static_cast<uint32_t>((x * 7) % 256) << 16 |
                static_cast<uint32_t>((y * 11) % 256);
}

TEST(ScaledTextures, ATurnFromTheCopyAtTheDrawnSizeIsSdlsOwnTurn) {
    SurfacePtr direct(SDL_CreateRGBSurfaceWithFormat(0, kTarget, kTarget, 32, SDL_PIXELFORMAT_ARGB8888),
                      SDL_FreeSurface);
    SurfacePtr throughCopy(SDL_CreateRGBSurfaceWithFormat(0, kTarget, kTarget, 32, SDL_PIXELFORMAT_ARGB8888),
                           SDL_FreeSurface);
    // The renderers are declared after the surfaces they draw into, so they are destroyed first.
    RendererPtr directRenderer(SDL_CreateSoftwareRenderer(direct.get()), SDL_DestroyRenderer);
    RendererPtr copyRenderer(SDL_CreateSoftwareRenderer(throughCopy.get()), SDL_DestroyRenderer);
    ASSERT_TRUE(directRenderer && copyRenderer) << SDL_GetError();
    SurfacePtr picture = Picture();
    // A texture belongs to the renderer that made it, so each side needs its own from the same
    // picture.
    SDL_Texture* plain = SDL_CreateTextureFromSurface(directRenderer.get(), picture.get());
    SDL_Texture* source = SDL_CreateTextureFromSurface(copyRenderer.get(), picture.get());
    ASSERT_TRUE(plain && source);
    // Bound to the renderer that will draw the copies.
    sdl::ScaledTextures scaled(copyRenderer.get());

    const struct {
        const char* what;
        SDL_Rect src;
        SDL_FRect dst;
        double angle;
        SDL_Color colour;
        SDL_RendererFlip flip;
    } cases[] = {
        {"grown a pixel, a little turned",
         {0, 0, kSide, kSide},
         {30.7f, 31.2f, 44.3f, 44.3f},
         0.6544,
         {255, 255, 255, 255},
         SDL_FLIP_NONE},
        {"shrunk, turned back",
         {0, 0, kSide, kSide},
         {30.2f, 30.9f, 41.4f, 41.4f},
         -13.9877,
         {255, 255, 255, 255},
         SDL_FLIP_NONE},
        {"grown, tinted, half clear",
         {0, 0, kSide, kSide},
         {20.5f, 22.5f, 60.9f, 49.2f},
         33.3,
         {200, 120, 255, 128},
         SDL_FLIP_NONE},
        {"a quarter turn, mirrored",
         {0, 0, kSide, kSide},
         {35.1f, 35.8f, 46.9f, 46.9f},
         90,
         {255, 255, 255, 255},
         SDL_FLIP_HORIZONTAL},
        {"a part of it, past a half turn, flipped",
         {5, 7, 30, 20},
         {25.0f, 40.0f, 70.6f, 31.4f},
         181.3,
         {255, 255, 255, 230},
         SDL_FLIP_VERTICAL},
    };
    for (const auto& c : cases) {
        // Both targets are painted afresh, so nothing drawn by an earlier case is blended into
        // this one.
        Background(direct.get());
        Background(throughCopy.get());
        // SDL takes the centre relative to the destination's corner, not to the target.
        const SDL_FPoint centre{c.dst.w / 2, c.dst.h / 2};
        SDL_SetTextureColorMod(plain, c.colour.r, c.colour.g, c.colour.b);
        SDL_SetTextureAlphaMod(plain, c.colour.a);
        SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyExF(directRenderer.get(), plain, &c.src, &c.dst, c.angle, &centre, c.flip);
        // SDL queues its drawing; the flush makes it reach the surface, whose pixels are read
        // directly below.
        SDL_RenderFlush(directRenderer.get());

        // The copy has whole pixels, cut down and not rounded: 60.9 by 49.2 asks for 60 by 49. The
        // drawing below still uses the fractional rectangle.
        const int w = static_cast<int>(c.dst.w), h = static_cast<int>(c.dst.h);
        SDL_Texture* copy = scaled.Get(source, c.src, w, h);
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_EQ(scaled.Get(source, c.src, w, h), copy) << c.what << ": made once";
        // The copy already holds just the part in c.src, so all of it is drawn; the tint, alpha
        // and flip are applied here, not in the copy.
        const SDL_Rect whole{0, 0, w, h};
        SDL_SetTextureColorMod(copy, c.colour.r, c.colour.g, c.colour.b);
        SDL_SetTextureAlphaMod(copy, c.colour.a);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyExF(copyRenderer.get(), copy, &whole, &c.dst, c.angle, &centre, c.flip);
        SDL_RenderFlush(copyRenderer.get());

        int differing = 0;
        // Compares the 480 bytes of visible pixels in each row and leaves the padding out. A row
        // adds one however many of its pixels differ.
        for (int y = 0; y < kTarget; ++y)
            differing +=
                std::memcmp(static_cast<const uint8_t*>(direct->pixels) + y * direct->pitch,
                            static_cast<const uint8_t*>(throughCopy->pixels) + y * throughCopy->pitch,
                            kTarget * 4) != 0;
        EXPECT_EQ(differing, 0) << c.what << ": rows that differ";
    }
    EXPECT_TRUE(scaled.MadeFrom(source));
    // `plain` was never handed to `scaled`, so it must not be reported as a source.
    EXPECT_FALSE(scaled.MadeFrom(plain));
    // No room past the pixels it keeps: the caller turns from the picture itself.
    EXPECT_EQ(scaled.Get(source, {0, 0, kSide, kSide}, 300, 300), nullptr);
    scaled.Clear();
    EXPECT_FALSE(scaled.MadeFrom(source));
    // Destroyed by hand while their renderers still exist, since destroying a renderer frees its
    // textures as well.
    SDL_DestroyTexture(plain);
    SDL_DestroyTexture(source);
}

} // namespace
