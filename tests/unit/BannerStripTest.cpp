// The banner keeps a strip of the window: the game's view is fitted below (or above) it, and a pointer
// reaches the game at the layout point drawn under it.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <vector>

#include "backends/desktop/LocalAdNetwork.h"
#include "backends/sdl/BannerStrip.h"
#include "backends/sdl/InputMapper.h"
#include "engine/Input.h"
#include "platform/Ads.h"

namespace {

using View = desktop::LocalAdNetwork::View;

View WithBanner(int width, int height, platform::BannerPosition position) {
    View view;
    desktop::LocalAdNetwork::PutBanner(view, width, height, position);
    return view;
}

struct Size {
    int w, h;
};
const std::vector<Size> kWindows = {{540, 960}, {1080, 1920}, {1920, 1080}, {600, 1300}, {333, 2000}};

TEST(BannerStrip, TheViewKeepsClearOfTheBannerAndFillsTheRest) {
    for (auto position : {platform::BannerPosition::Top, platform::BannerPosition::Bottom}) {
        for (Size s : kWindows) {
            const View view = WithBanner(s.w, s.h, position);
            const sdl::BannerStrip strip = sdl::BannerStrip::Of(view, s.h);
            const SDL_Rect area = strip.Fit(s.w, s.h).Area();
            const auto& banner = view.bannerRect;
            // No row of the game under the banner.
            EXPECT_TRUE(area.y >= banner.y + banner.h - 1e-3f || area.y + area.h <= banner.y + 1e-3f)
                << s.w << "x" << s.h;
            EXPECT_GE(area.y, 0);
            EXPECT_LE(area.y + area.h, s.h);
            // The view touches the strip or the window's sides: it is as big as the rest allows.
            EXPECT_TRUE(area.x <= 1 || area.h >= strip.ViewHeight(s.h) - 1) << s.w << "x" << s.h;
            EXPECT_EQ(strip.ViewHeight(s.h), s.h - strip.top - strip.bottom);
        }
    }
    // With no banner the view is the whole window's letterbox.
    const sdl::BannerStrip none = sdl::BannerStrip::Of(View{}, 960);
    EXPECT_EQ(none.top + none.bottom, 0);
    const SDL_Rect whole = none.Fit(540, 960).Area();
    EXPECT_EQ(whole.y, 0);
    EXPECT_EQ(whole.h, 960);
}

SDL_Event Mouse(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(BannerStrip, APointerReachesTheLayoutPointDrawnUnderIt) {
    // As the window's loop sets them up: the mapper knows the rows above the view, the engine the view.
    const std::vector<engine::Vec2> points = {{540, 1815}, {100, 100}, {1000, 1900}, {270, 960}};
    for (Size s : kWindows) {
        const sdl::BannerStrip strip =
            sdl::BannerStrip::Of(WithBanner(s.w, s.h, platform::BannerPosition::Top), s.h);
        ASSERT_GT(strip.top, 0);
        const sdl::Letterbox box = strip.Fit(s.w, s.h);
        sdl::InputMapper mapper;
        mapper.SetWindowSize(s.w, s.h, s.w, s.h);
        mapper.SetViewTop(strip.top);
        engine::Input input;
        input.SetScreenSize(s.w, strip.ViewHeight(s.h));
        for (engine::Vec2 p : points) {
            const int x = static_cast<int>(box.X(p.x)), y = static_cast<int>(box.Y(p.y));
            mapper.Handle(Mouse(true, x, y), input);
            mapper.Handle(Mouse(false, x, y), input);
            input.BeginFrame();
            ASSERT_FALSE(input.FramePointerEvents().empty());
            const auto& e = input.FramePointerEvents().front();
            const engine::Vec2 back = input.ToLayout(e.x, e.y);
            // Within a pixel of the point, in layout units.
            EXPECT_NEAR(back.x, p.x, 1.5f / box.scale) << s.w << "x" << s.h;
            EXPECT_NEAR(back.y, p.y, 1.5f / box.scale) << s.w << "x" << s.h;
        }
    }
}

} // namespace
