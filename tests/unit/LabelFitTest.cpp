// Every label keeps to its box: the game's own texts that were longer than their boxes are drawn inside
// them, and a text that fits is drawn exactly as it was. What a label paints is found by drawing the
// screen again with its text emptied and keeping the pixels that changed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "engine/GameObject.h"
#include "engine/Label.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 1920; // one pixel per layout unit

struct LabelCase {
    const char* name;
    int screen;
    const char* shown; // a panel to open first, or empty
    const char* label;
    bool fitsAlready; // drawn the same as in a box with room to spare
};

std::ostream& operator<<(std::ostream& out, const LabelCase& c) {
    return out << c.name;
}

struct Extent {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    bool operator==(const Extent&) const = default;
};

class LabelFitTest : public ::testing::TestWithParam<LabelCase> {
protected:
    static app::HeadlessOptions Options() {
        app::HeadlessOptions options;
        options.dataDir = TESSARIN_DATA;
        return options;
    }
    sdl::SdlLibraries libraries{0};
    app::HeadlessGame game{Options()};
    sdl::OffscreenTarget target{kWidth, kHeight};
    sdl::SceneRenderer scene{target.Renderer(),
                             fs::path(TESSARIN_DATA) / "art",
                             fs::path(TESSARIN_DATA) / "fonts" / "DejaVuSans-Bold.ttf",
                             {}};

    std::vector<Uint32> Draw() {
        // A few frames, so every text is rasterised at the size it settles on.
        for (int i = 0; i < 2 * sdl::SizeSettling::FramesToSettle; ++i)
            scene.Draw(game.GetEngine().GetWorld(), kWidth, kHeight);
        SDL_Surface* surface = target.Surface();
        std::vector<Uint32> pixels(static_cast<size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y * kWidth)],
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        kWidth * sizeof(Uint32));
        return pixels;
    }

    // Where the label paints: the pixels that change when its text is emptied.
    Extent Painted(engine::Label& label) {
        const std::string text = label.text;
        const std::vector<Uint32> with = Draw();
        label.text.clear();
        const std::vector<Uint32> without = Draw();
        label.text = text;
        Extent e;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (with[static_cast<size_t>(y * kWidth + x)] !=
                    without[static_cast<size_t>(y * kWidth + x)]) {
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                }
        return e;
    }
};

// The label's box in pixels, y down, from its object's and its ancestors' positions.
Extent BoxOf(const engine::GameObject& object) {
    float x = 0, y = 0;
    for (const engine::GameObject* o = &object; o; o = o->Parent()) {
        x += o->position.x;
        y += o->position.y;
    }
    const float w = object.size.x, h = object.size.y;
    return {static_cast<int>(x - w / 2), static_cast<int>(kHeight - (y + h / 2)), static_cast<int>(x + w / 2),
            static_cast<int>(kHeight - (y - h / 2))};
}

TEST_P(LabelFitTest, TheTextStaysInsideItsBox) {
    const LabelCase& c = GetParam();
    game.SetScreenSize(kWidth, kHeight);
    game.Launch(c.screen, c.screen == 1);
    game.RunFor(1.5); // the menu's loading panel has gone, every entrance has played
    if (*c.shown)
        game.Object(c.shown).SetActive(true);
    game.Frames(1);
    engine::GameObject& object = game.Object(c.label);
    engine::Label& label = *object.Get<engine::Label>();

    const Extent painted = Painted(label), box = BoxOf(object);
    ASSERT_FALSE(painted.Empty()) << "the label draws nothing: the case tests nothing";
    // A pixel of antialiasing either side of an edge.
    EXPECT_GE(painted.left, box.left - 1);
    EXPECT_LE(painted.right, box.right + 1);
    EXPECT_GE(painted.top, box.top - 1);
    EXPECT_LE(painted.bottom, box.bottom + 1);

    if (c.fitsAlready) {
        // Given room to spare, a text that fits is drawn no differently.
        object.size = {object.size.x * 3, object.size.y * 3};
        EXPECT_EQ(Painted(label), painted) << "a text that fits its box was drawn smaller";
    }
}

INSTANTIATE_TEST_SUITE_P(
    GameLabels, LabelFitTest,
    ::testing::Values(LabelCase{"MenuVideoFailed", 0, "VideoFailedPanel", "VideoFailedPanel/Text", false},
                      LabelCase{"PlayVideoFailed", 1, "VideoFailedPanel", "VideoFailedPanel/Text", false},
                      LabelCase{"TutorialRedBar", 1, "TutorialPanel", "TutorialPanel/Text2", false},
                      LabelCase{"TournamentButton", 0, "", "MainPanel/Button_Tournament/Text", false},
                      LabelCase{"PlayButton", 0, "", "MainPanel/Button_Play/Text", true},
                      LabelCase{"HudScore", 1, "", "HUD/Score", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
