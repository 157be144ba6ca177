// The SDL backend: the window's main loop under SDL's dummy video driver, pictures of a fixture screen
// drawn without a display, and the pieces behind them (input, fills, the picture and text caches,
// sound, pacing, the renderer choice).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/HeadlessGame.h"
#include "app/WindowApp.h"
#include "backends/sdl/EventPumping.h"
#include "backends/sdl/FillGeometry.h"
#include "backends/sdl/FrameLimiter.h"
#include "backends/sdl/InputMapper.h"
#include "backends/sdl/Letterbox.h"
#include "backends/sdl/MixerAudio.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/RendererChoice.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/SizeSettling.h"
#include "backends/sdl/SvgStretch.h"
#include "backends/sdl/TextCache.h"
#include "backends/sdl/Window.h"
#include "backends/sdl/WindowPlacement.h"
#include "backends/sdl/WindowState.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Particles.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedXvfb.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11Messages.h"
#include "tests/support/X11SizeHints.h"

namespace {

namespace fs = std::filesystem;
using Kind = engine::Input::PointerEvent::Kind;

// A data folder with the fixture screen and its pictures, and the game's own settings and font.
fs::path MakeDataFolder(const fs::path& root) {
    fs::path data = root / "data";
    fs::create_directories(data / "sfx");
    fs::copy_file(fs::path(TESSARIN_DATA) / "settings.json", data / "settings.json");
    fs::create_directory_symlink(fs::path(TESSARIN_DATA) / "fonts", data / "fonts");
    fs::copy(fs::path(TESSARIN_FIXTURES) / "sdl", data, fs::copy_options::recursive);
    return data;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 16-bit PCM WAV of silence.
void WriteWav(const fs::path& file, int rate, int channels, double seconds) {
    auto frames = static_cast<uint32_t>(rate * seconds);
    uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xff));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    u32(36 + dataBytes);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    bytes += "data";
    u32(dataBytes);
    bytes.append(dataBytes, '\0');
    WriteFile(file, bytes);
}

// Pixels of an ARGB8888 surface.
struct Pixels {
    SDL_Surface* surface;
    SDL_Color At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                static_cast<Uint8>(p >> 24)};
    }
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(SDL_Color)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool Near(SDL_Color c, int r, int g, int b, int tolerance = 40) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string Describe(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

constexpr SDL_Color kBackdrop{0x1a, 0x2a, 0x3a, 255};
bool IsBackdrop(SDL_Color c) {
    return Near(c, kBackdrop.r, kBackdrop.g, kBackdrop.b, 12);
}
bool IsGreen(SDL_Color c) {
    return Near(c, 0x20, 0xc0, 0x40);
}
bool IsYellow(SDL_Color c) {
    return Near(c, 255, 255, 0);
}
bool IsBright(SDL_Color c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The fixture screen, launched in a headless game of its own.
struct FixtureSession {
    explicit FixtureSession(const fs::path& data) : game(Options(data)) { game.Launch(0, false); }
    engine::Engine& Engine() { return game.GetEngine(); }
    void Frames(int n) { game.Frames(n); }

    static app::HeadlessOptions Options(const fs::path& data) {
        app::HeadlessOptions options;
        options.dataDir = data;
        options.version = "test";
        return options;
    }

    app::HeadlessGame game;
};

// ---------------------------------------------------------------------------------------------------
// The window's main loop

class SdlWindowTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"tessarin-sdl"};
    fs::path data = MakeDataFolder(temp.Path());
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    test_support::ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
    test_support::ScopedEnv dataHome{"XDG_DATA_HOME", (temp.Path() / "share").string()};
    test_support::ScopedEnv configHome{"XDG_CONFIG_HOME", (temp.Path() / "config").string()};
    test_support::ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.Path().string()};
    fs::path placementFile = temp.Path() / "share" / "tessarin" / "window.txt";
};

TEST_F(SdlWindowTest, RunsTheFixtureScreenAndQuitsByItself) {
    testing::internal::CaptureStdout();
    int code = app::RunWindow({data, 0, 0.5, true, {}});
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);

    // One timing line, with frames stepped at about the frame rate (not a busy loop).
    ASSERT_NE(out.find("timing startup_ms="), std::string::npos) << out;
    auto at = out.find("frames=");
    ASSERT_NE(at, std::string::npos);
    long frames = std::strtol(out.c_str() + at + 7, nullptr, 10);
    EXPECT_GE(frames, 5) << out;
    EXPECT_LE(frames, 45) << out;
    EXPECT_NE(out.find("renderer=software"), std::string::npos) << "no GPU under the dummy driver: " << out;

    // The window's size is remembered for the next run.
    EXPECT_EQ(sdl::ReadPlacement(placementFile), sdl::WindowPlacement{});
    EXPECT_TRUE(fs::exists(placementFile));
}

TEST_F(SdlWindowTest, OpensAsThePlayerLeftIt) {
    fs::create_directories(placementFile.parent_path());
    WriteFile(placementFile, "width=600\nheight=1000\nfullscreen=0\n");
    ASSERT_EQ(app::RunWindow({data, 0, 0.1, false, {}}), 0);
    EXPECT_EQ(ReadFile(placementFile), "width=600\nheight=1000\nfullscreen=0\n");
}

// The placement is cosmetic: whatever stands at its name, the game starts at the default size.
TEST_F(SdlWindowTest, APlacementFileThatCannotBeReadNeverStopsTheStart) {
    fs::create_directories(placementFile.parent_path());
    for (const char* kind : {"a folder", "a link to /dev/zero"}) {
        fs::remove_all(placementFile);
        if (std::string(kind) == "a folder")
            fs::create_directory(placementFile);
        else
            fs::create_symlink("/dev/zero", placementFile);
        testing::internal::CaptureStderr();
        int code = app::RunWindow({data, 0, 0.1, false, {}});
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << kind << ": " << err;
        const std::string said = "tessarin: window: " + placementFile.string() + ": is ";
        ASSERT_NE(err.find(said), std::string::npos) << kind << ": " << err;
        EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << kind << ": " << err;
        EXPECT_NE(err.find("the window opens at its default size\n"), std::string::npos) << err;
    }
}

TEST_F(SdlWindowTest, ADamagedPlacementFileOpensTheDefaultSizeWithOneLine) {
    fs::create_directories(placementFile.parent_path());
    const std::pair<const char*, std::string> damaged[] = {
        {"garbage", std::string("\x7f"
                                "ELF\x02\x01\0\0 lorem ipsum\n\xff\xfe",
                                21)},
        {"a truncated line", "width=600\nheight=1000\nfullscr"},
        {"absurd numbers", "width=99999999999999999999\nheight=-7\nfullscreen=3\n"},
    };
    for (const auto& [what, text] : damaged) {
        WriteFile(placementFile, text);
        testing::internal::CaptureStderr();
        int code = app::RunWindow({data, 0, 0.1, false, {}});
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << what << ": " << err;
        const std::string said = "tessarin: window: " + placementFile.string() + ": line ";
        ASSERT_NE(err.find(said), std::string::npos) << what << ": " << err;
        EXPECT_EQ(err.find("tessarin: window:", err.find(said) + 1), std::string::npos)
            << what << ": " << err;
        EXPECT_NE(err.find("the window opens at its default size\n"), std::string::npos)
            << what << ": " << err;
        // The window it opened, kept on quitting, is the default one.
        EXPECT_EQ(ReadFile(placementFile), sdl::FormatPlacement({})) << what;
    }
}

TEST_F(SdlWindowTest, RefusesAnUnknownRenderDriver) {
    testing::internal::CaptureStderr();
    int code = app::RunWindow({data, 0, 0.1, false, {"render.driver=gpu"}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("render.driver"), std::string::npos) << err;
}

TEST_F(SdlWindowTest, ForcedSoftwareRendererRuns) {
    testing::internal::CaptureStdout();
    int code = app::RunWindow({data, 0, 0.1, true, {"render.driver=software"}});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("render.driver is software"), std::string::npos) << out;
}

TEST_F(SdlWindowTest, WithoutADisplayPointsAtTheHeadlessWays) {
    test_support::ScopedEnv noVideo{"SDL_VIDEODRIVER", "no-such-driver"};
    testing::internal::CaptureStderr();
    int code = app::RunWindow({data, 0, 0.1, false, {}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("--script"), std::string::npos) << err;
    EXPECT_NE(err.find("--screenshot"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(SdlWindowTest, ADataFolderWithoutTheFirstScreenIsRefusedBeforeAWindowOpens) {
    fs::remove(data / "screens" / "menu.json");
    testing::internal::CaptureStderr();
    int code = app::RunWindow({data, 0, 0.1, false, {}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("menu.json"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(placementFile)) << "a window was opened";
}

TEST_F(SdlWindowTest, BadLayoutStopsTheStartWithItsLine) {
    WriteFile(data / "screens" / "menu.json",
              R"({"objects": [{"name": "A", "image": {"picture": "nope.svg"}}]})");
    testing::internal::CaptureStderr();
    int code = app::RunWindow({data, 0, 0.1, false, {}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("nope.svg"), std::string::npos) << err;
}

// ---------------------------------------------------------------------------------------------------
// Pictures of the fixture screen without a display

class SdlScreenshotTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"tessarin-sdl"};
    fs::path data = MakeDataFolder(temp.Path());
    test_support::ScopedEnv noDisplay{"DISPLAY", std::nullopt};
    test_support::ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};

    // 600 x 960: the layout at half size, with 30-pixel bars left and right.
    SDL_Surface* Shoot(const std::string& script) {
        fs::path scriptFile = temp.Path() / "shot.scn";
        WriteFile(scriptFile, script);
        fs::path png = temp.Path() / "shot.png";
        EXPECT_EQ(app::RunScreenshot(data, png, scriptFile.string()), 0);
        sdl::SdlLibraries libraries(0);
        SDL_Surface* loaded = IMG_Load(png.c_str());
        if (!loaded)
            return nullptr;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        return argb;
    }
};

TEST_F(SdlScreenshotTest, DrawsWhatThePlayerWouldSee) {
    SDL_Surface* shot = Shoot("screen 600 960\nload 0\nframes 2\n");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 600);
    ASSERT_EQ(shot->h, 960);
    Pixels px{shot};

    struct Probe {
        const char* what;
        int x, y;
        std::function<bool(SDL_Color)> expect;
    };
    const std::vector<Probe> probes = {
        {"left bar", 10, 480, [](SDL_Color c) { return Near(c, 0, 0, 0, 0); }},
        {"right bar", 590, 480, [](SDL_Color c) { return Near(c, 0, 0, 0, 0); }},
        {"backdrop", 300, 940, IsBackdrop},
        {"picture", 130, 110, [](SDL_Color c) { return Near(c, 0xe0, 0x20, 0x20); }},
        {"tinted picture", 470, 110, [](SDL_Color c) { return Near(c, 0x30, 0x60, 0xff); }},
        {"locked picture is grey and dark", 300, 110,
         [](SDL_Color c) { return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8 && c.r < 100; }},
        {"horizontal fill, filled half", 200, 260, IsGreen},
        {"horizontal fill, empty half", 390, 260, IsBackdrop},
        {"vertical fill, bottom", 130, 545, IsGreen},
        {"vertical fill, top", 130, 400, IsBackdrop},
        {"radial fill, first quarter", 470, 420, IsGreen},
        {"radial fill, after the quarter", 470, 500, IsBackdrop},
        {"radial fill, last quarter", 390, 420, IsBackdrop},
        {"hidden object", 300, 460, IsBackdrop},
        {"child placed from its parent", 150, 810, IsYellow},
        {"turned picture, along its diagonal", 510, 810, IsGreen},
        {"turned picture, its unturned corner", 495, 765, IsBackdrop},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(p.expect(px.At(p.x, p.y)))
            << p.what << " at " << p.x << "," << p.y << ": " << Describe(px.At(p.x, p.y));

    // Every row of the layout has pixels drawn (the backdrop covers it).
    int emptyRows = 0;
    for (int y = 0; y < 960; ++y)
        emptyRows +=
            px.Count(30, y, 570, y + 1, [](SDL_Color c) { return c.r + c.g + c.b > 0; }) == 0 ? 1 : 0;
    EXPECT_EQ(emptyRows, 0);

    // The label: bright glyph pixels in its rectangle, none just above or below it.
    EXPECT_GT(px.Count(60, 620, 540, 700, IsBright), 300);
    EXPECT_EQ(px.Count(60, 560, 540, 610, IsBright), 0);
    EXPECT_EQ(px.Count(60, 710, 540, 760, IsBright), 0);

    // No particles before the effect plays.
    EXPECT_EQ(px.Count(250, 310, 350, 410, IsYellow), 0);
    SDL_FreeSurface(shot);
}

TEST_F(SdlScreenshotTest, AFailingScriptGivesItsCodeAndNoPicture) {
    fs::path scriptFile = temp.Path() / "bad.scn";
    WriteFile(scriptFile, "load 0\nexpect scene == 7\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::RunScreenshot(data, temp.Path() / "bad.png", scriptFile.string()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(temp.Path() / "bad.png"));

    WriteFile(scriptFile, "screen 600 960\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::RunScreenshot(data, temp.Path() / "bad.png", scriptFile.string()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("never starts"), std::string::npos);
}

TEST_F(SdlScreenshotTest, ParticlesAreDrawnWhileAlive) {
    FixtureSession fixture(data);
    sdl::SdlLibraries libraries(0);
    sdl::OffscreenTarget target(600, 960);
    sdl::SceneRenderer scene(target.Renderer(), data / "art", data / "fonts" / "DejaVuSans-Bold.ttf", {});
    engine::GameObject* sparks = fixture.Engine().GetWorld().Find("Sparks");
    ASSERT_NE(sparks, nullptr);
    sparks->Get<engine::Particles>()->Play();
    fixture.Frames(6);
    ASSERT_FALSE(sparks->Get<engine::Particles>()->Alive().empty());
    scene.Draw(fixture.Engine().GetWorld(), 600, 960);
    Pixels px{target.Surface()};
    // Around the emitter at (300, 360): yellow squares, 15 pixels wide at this size.
    EXPECT_GT(px.Count(250, 310, 350, 410, IsYellow), 100);
}

// ---------------------------------------------------------------------------------------------------
// Picture and text caches

class SdlCacheTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"tessarin-sdl"};
    fs::path data = MakeDataFolder(temp.Path());
    sdl::SdlLibraries libraries{0};
    sdl::OffscreenTarget target{64, 64};
    std::vector<std::string> lines;
    sdl::LogLine log = [this](const std::string& line) { lines.push_back(line); };
};

TEST_F(SdlCacheTest, PicturesAreRasterisedAtTheirSizeOnceItHoldsStill) {
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    const sdl::Sprite* first = cache.Get("bar.svg", sdl::Look::Normal, 120, 30);
    ASSERT_NE(first, nullptr);
    // Stretched to the rectangle, not kept square inside it.
    EXPECT_EQ(first->width, 120);
    EXPECT_EQ(first->height, 30);
    EXPECT_TRUE(first->opaque);
    cache.EndFrame();

    // A size that changes every frame (a scale tween) is drawn from what exists.
    for (int frame = 0; frame < 30; ++frame) {
        const sdl::Sprite* s = cache.Get("bar.svg", sdl::Look::Normal, 121 + frame, 31 + frame);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 120);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.TextureCount(), 1u);

    // Once the size holds, it gets its own texture; the same size then always hits.
    const sdl::Sprite* settled = nullptr;
    for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
        settled = cache.Get("bar.svg", sdl::Look::Normal, 200, 50);
        cache.EndFrame();
    }
    ASSERT_NE(settled, nullptr);
    EXPECT_EQ(settled->width, 200);
    EXPECT_EQ(cache.TextureCount(), 2u);
    EXPECT_EQ(cache.Get("bar.svg", sdl::Look::Normal, 200, 50)->texture, settled->texture);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SdlCacheTest, UnusedSizesAreFreedButEachPictureKeepsOne) {
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    for (int size : {10, 20, 30})
        for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
            cache.Get("square.svg", sdl::Look::Normal, size, size);
            cache.EndFrame();
        }
    EXPECT_EQ(cache.TextureCount(), 3u);
    for (int frame = 0; frame < 1000; ++frame)
        cache.EndFrame();
    EXPECT_EQ(cache.TextureCount(), 1u);
}

TEST_F(SdlCacheTest, APulsingPictureKeepsTheSizesOfItsBeat) {
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    // Up and down through seven sizes, each held long enough to settle, as an icon's pulse does.
    auto beat = [&] {
        for (int size : {41, 42, 43, 44, 45, 46, 47, 46, 45, 44, 43, 42})
            for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
                cache.Get("square.svg", sdl::Look::Normal, size, size);
                cache.EndFrame();
            }
    };
    beat();
    EXPECT_EQ(cache.TextureCount(), 7u);
    EXPECT_EQ(cache.Freed(), 0u);
    for (int again = 0; again < 5; ++again)
        beat();
    // Nothing was freed, so nothing was rasterised again.
    EXPECT_EQ(cache.TextureCount(), 7u);
    EXPECT_EQ(cache.Freed(), 0u);
}

TEST_F(SdlCacheTest, ThePicturesSizesKeptAreBoundedInNumberAndPixels) {
    struct Case {
        int from, to; // every size from..to settles, one after the other
        size_t kept;
    };
    const Case cases[] = {
        {10, 29, 16},  // small ones: no more than sixteen
        {400, 404, 1}, // 160 K pixels each: only the newest
        {200, 209, 6}, // about 40 K pixels each: as many as fit in 256 K pixels
    };
    for (const Case& c : cases) {
        sdl::PictureCache cache(target.Renderer(), data / "art", log);
        for (int size = c.from; size <= c.to; ++size)
            for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
                cache.Get("square.svg", sdl::Look::Normal, size, size);
                cache.EndFrame();
            }
        EXPECT_EQ(cache.TextureCount(), c.kept) << c.from << ".." << c.to;
        // The newest size is among those kept.
        EXPECT_EQ(cache.Get("square.svg", sdl::Look::Normal, c.to, c.to)->width, c.to);
        EXPECT_EQ(cache.TextureCount(), c.kept) << c.from << ".." << c.to;
    }
}

// A large picture's new size (every picture of a screen when a banner takes the window's bottom) frees
// the one it replaces before it is made, so the two are never held together; the old size, when it comes
// back, is drawn exactly as it was.
TEST_F(SdlCacheTest, ALargePicturesNewSizeReplacesTheOldAndTheOldComesBackTheSame) {
    WriteFile(data / "art" / "disc.svg",
              R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <defs><radialGradient id="g"><stop offset="0" stop-color="#ffd040"/>
    <stop offset="1" stop-color="#2050c0" stop-opacity="0.5"/></radialGradient></defs>
  <circle cx="50" cy="50" r="47" fill="url(#g)" stroke="#102030" stroke-width="3"/>
</svg>)svg");
    sdl::OffscreenTarget canvas{420, 420};
    sdl::PictureCache cache(canvas.Renderer(), data / "art", log, {temp.Path() / "cache", 0});
    // As the scene draws: the frame's new pictures noted, then made together.
    auto settle = [&](int size) {
        const sdl::Sprite* sprite = nullptr;
        for (int frame = 0; frame <= sdl::SizeSettling::FramesToSettle; ++frame) {
            cache.BeginBatch();
            cache.Get("disc.svg", sdl::Look::Normal, size, size);
            cache.FinishBatch();
            sprite = cache.Get("disc.svg", sdl::Look::Normal, size, size);
            cache.EndFrame();
        }
        return sprite;
    };
    auto drawn = [&](const sdl::Sprite* sprite) {
        SDL_SetRenderDrawColor(canvas.Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(canvas.Renderer());
        const SDL_Rect dst{0, 0, sprite->width, sprite->height};
        SDL_RenderCopy(canvas.Renderer(), sprite->texture, nullptr, &dst);
        SDL_Surface* s = canvas.Surface();
        std::vector<Uint32> pixels(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        for (int y = 0; y < s->h; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y * s->w)],
                        static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                        static_cast<size_t>(s->w) * sizeof(Uint32));
        return pixels;
    };

    const sdl::Sprite* first = settle(400);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->width, 400);
    const std::vector<Uint32> before = drawn(first);

    const sdl::Sprite* other = settle(380);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->width, 380);
    EXPECT_EQ(cache.TextureCount(), 1u);
    EXPECT_EQ(cache.Freed(), 1u);

    const sdl::Sprite* again = settle(400);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->width, 400);
    EXPECT_EQ(cache.TextureCount(), 1u);
    EXPECT_TRUE(drawn(again) == before);
    EXPECT_TRUE(lines.empty());
}

// Two items showing one large picture at two sizes in the same frame keep both, rather than making one
// of them again every frame.
TEST_F(SdlCacheTest, SizesDrawnInTheSameFrameAreKeptHoweverLarge) {
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    for (int frame = 0; frame < 3 * sdl::SizeSettling::FramesToSettle; ++frame) {
        cache.BeginBatch();
        cache.Get("square.svg", sdl::Look::Normal, 400, 400);
        cache.Get("square.svg", sdl::Look::Normal, 420, 420);
        cache.FinishBatch();
        cache.Get("square.svg", sdl::Look::Normal, 400, 400);
        cache.Get("square.svg", sdl::Look::Normal, 420, 420);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.TextureCount(), 2u);
    EXPECT_EQ(cache.Freed(), 0u);
}

// After the scene's scale changed, a picture's new size replaces those made for the old scale, small as
// they are; a picture not drawn at the new scale keeps what it has.
TEST_F(SdlCacheTest, ANewScalesSizeReplacesTheSizesOfTheOldScale) {
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    auto settle = [&](const char* file, int size) {
        for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
            cache.BeginBatch();
            cache.Get(file, sdl::Look::Normal, size, size);
            cache.FinishBatch();
            cache.Get(file, sdl::Look::Normal, size, size);
            cache.EndFrame();
        }
    };
    for (int size : {40, 42, 44})
        settle("square.svg", size);
    settle("white.svg", 30);
    EXPECT_EQ(cache.TextureCount(), 4u);

    cache.ViewChanged();
    settle("square.svg", 37);
    EXPECT_EQ(cache.TextureCount(), 2u);
    EXPECT_EQ(cache.Freed(), 3u);
    // Sizes made at the new scale are kept together again.
    settle("square.svg", 39);
    EXPECT_EQ(cache.TextureCount(), 3u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SdlCacheTest, AMissingOrBrokenPictureIsReportedOnce) {
    WriteFile(data / "art" / "broken.svg", "this is no picture");
    sdl::PictureCache cache(target.Renderer(), data / "art", log);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(cache.Get("missing.svg", sdl::Look::Normal, 10, 10), nullptr);
        EXPECT_EQ(cache.Get("broken.svg", sdl::Look::Normal, 10, 10), nullptr);
        cache.EndFrame();
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("missing.svg"), std::string::npos);
    EXPECT_NE(lines[1].find("broken.svg"), std::string::npos);
}

// The scene draws a frame from the textures it noted: a text shown at more sizes in one frame than the
// cache keeps for it loses none of them before the frame ends.
TEST_F(SdlCacheTest, ATextsSizesDrawnInOneFrameStayTillItEnds) {
    sdl::TextCache texts(target.Renderer(), data / "fonts" / "DejaVuSans-Bold.ttf", log);
    const int sizes[] = {12, 18, 24, 30, 36};
    // What the scene keeps of each: the texture and the size it was rendered at.
    std::vector<std::pair<SDL_Texture*, int>> drawn;
    for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
        drawn.clear();
        for (int size : sizes) {
            const sdl::TextSprite* text = texts.Get("42", size, engine::TextAlign::Center);
            ASSERT_NE(text, nullptr);
            drawn.emplace_back(text->texture, text->pixelSize);
        }
        if (frame + 1 < sdl::SizeSettling::FramesToSettle)
            texts.EndFrame();
    }
    EXPECT_EQ(texts.Freed(), 0u);
    EXPECT_EQ(texts.TextureCount(), std::size(sizes));
    for (size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_EQ(drawn[i].second, sizes[i]);
        int width = 0;
        EXPECT_EQ(SDL_QueryTexture(drawn[i].first, nullptr, nullptr, &width, nullptr), 0) << sizes[i];
    }
    texts.EndFrame();
    // Later frames drawing one size make room as before.
    for (int frame = 0; frame < sdl::SizeSettling::FramesToSettle; ++frame) {
        texts.Get("42", 48, engine::TextAlign::Center);
        texts.EndFrame();
    }
    EXPECT_GT(texts.Freed(), 0u);
}

TEST_F(SdlCacheTest, ChangingTextsDoNotPileUp) {
    sdl::TextCache texts(target.Renderer(), data / "fonts" / "DejaVuSans-Bold.ttf", log);
    const sdl::TextSprite* score = texts.Get("SCORE", 40, engine::TextAlign::Center);
    ASSERT_NE(score, nullptr);
    EXPECT_GT(score->width, score->height);
    EXPECT_EQ(texts.Get("", 40, engine::TextAlign::Center), nullptr);
    // A counter that changes every frame for ten seconds.
    for (int frame = 0; frame < 600; ++frame) {
        ASSERT_NE(texts.Get(std::to_string(frame), 40, engine::TextAlign::Center), nullptr);
        texts.Get("SCORE", 40, engine::TextAlign::Center);
        texts.EndFrame();
    }
    EXPECT_LT(texts.TextureCount(), 200u);
    EXPECT_EQ(texts.Get("SCORE", 40, engine::TextAlign::Center)->texture, score->texture);
    EXPECT_TRUE(lines.empty());

    sdl::TextCache noFont(target.Renderer(), data / "fonts" / "missing.ttf", log);
    EXPECT_EQ(noFont.Get("A", 40, engine::TextAlign::Center), nullptr);
    EXPECT_EQ(noFont.Get("B", 40, engine::TextAlign::Center), nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(SdlSizeSettling, NeedsConsecutiveFrames) {
    sdl::SizeSettling settling;
    int owner = 0;
    EXPECT_FALSE(settling.Settled(&owner, 0, 10, 10));
    EXPECT_FALSE(settling.Settled(&owner, 0, 10, 10)); // the same frame counts once
    settling.NextFrame();
    EXPECT_FALSE(settling.Settled(&owner, 0, 10, 10));
    settling.NextFrame();
    settling.NextFrame(); // a frame without it starts the count again
    EXPECT_FALSE(settling.Settled(&owner, 0, 10, 10));
    settling.NextFrame();
    EXPECT_FALSE(settling.Settled(&owner, 0, 10, 10));
    EXPECT_FALSE(settling.Settled(&owner, 1, 10, 10)); // another look is another request
    settling.NextFrame();
    EXPECT_TRUE(settling.Settled(&owner, 0, 10, 10));
}

TEST(SdlSvgStretch, RewritesTheRootToFillTheRectangle) {
    struct Case {
        const char* svg;
        const char* expect; // a part of the result; null: no rewrite
    };
    const Case cases[] = {
        {R"(<svg xmlns="x" width="40" height="20" viewBox="0 0 40 20"><rect/></svg>)",
         R"(<svg xmlns="x" viewBox="0 0 40 20" width="300" height="100" preserveAspectRatio="none"><rect/>)"},
        {"<?xml version=\"1.0\"?>\n<!-- a <svg> in a comment -->\n<svg width='40px' height='20'><g/></svg>",
         R"(<svg viewBox="0 0 40 20" width="300" height="100" preserveAspectRatio="none"><g/>)"},
        {R"(<svg viewBox="0 0 1 1" preserveAspectRatio="xMidYMid meet"/>)",
         R"(<svg viewBox="0 0 1 1" width="300" height="100" preserveAspectRatio="none"/>)"},
        {R"(<svg width="50%" height="20"><g/></svg>)", nullptr},
        {R"(<svgx width="4" height="2"/>)", nullptr},
        {R"(<svg width="4" height="2)", nullptr},
        {"no markup", nullptr},
    };
    for (const auto& c : cases) {
        std::string out = sdl::StretchSvg(c.svg, 300, 100);
        if (c.expect)
            EXPECT_NE(out.find(c.expect), std::string::npos) << c.svg << " gave " << out;
        else
            EXPECT_EQ(out, "") << c.svg;
    }
}

// ---------------------------------------------------------------------------------------------------
// Fills and the letterbox

// The fan's area: its triangles around the centre.
double Area(const sdl::FillFan& fan) {
    double area = 0;
    auto c = fan.points[0];
    for (int i = 1; i + 1 < fan.count; ++i) {
        auto a = fan.points[static_cast<size_t>(i)], b = fan.points[static_cast<size_t>(i + 1)];
        area += std::abs((a.x - c.x) * (b.y - c.y) - (b.x - c.x) * (a.y - c.y)) / 2;
    }
    return area;
}

TEST(SdlFillGeometry, RadialFillSweepsClockwiseFromTheTop) {
    EXPECT_EQ(sdl::RadialFill(0).count, 0);
    EXPECT_EQ(sdl::RadialFill(-1).count, 0);
    // By symmetry the square's area grows with the sweep at every eighth.
    for (double fill : {0.125, 0.25, 0.5, 0.75, 1.0, 2.0})
        EXPECT_NEAR(Area(sdl::RadialFill(static_cast<float>(fill))), std::min(fill, 1.0), 1e-5) << fill;
    sdl::FillFan quarter = sdl::RadialFill(0.25f);
    ASSERT_EQ(quarter.count, 4);
    EXPECT_NEAR(quarter.points[1].x, 0.5, 1e-6); // starts at twelve o'clock
    EXPECT_NEAR(quarter.points[1].y, 0, 1e-6);
    EXPECT_NEAR(quarter.points[3].x, 1, 1e-6); // ends at three o'clock
    EXPECT_NEAR(quarter.points[3].y, 0.5, 1e-6);
    sdl::FillFan sliver = sdl::RadialFill(0.01f);
    EXPECT_GT(sliver.points[2].x, 0.5f); // clockwise: to the right of the top
}

TEST(SdlFillGeometry, LinearFillsGrowFromLeftAndBottom) {
    sdl::FillRect h = sdl::LinearFill(engine::FillMethod::Horizontal, 0.3f);
    EXPECT_FLOAT_EQ(h.u0, 0);
    EXPECT_FLOAT_EQ(h.u1, 0.3f);
    EXPECT_FLOAT_EQ(h.v1, 1);
    sdl::FillRect v = sdl::LinearFill(engine::FillMethod::Vertical, 0.3f);
    EXPECT_FLOAT_EQ(v.v0, 0.7f);
    EXPECT_FLOAT_EQ(v.v1, 1);
    EXPECT_FLOAT_EQ(v.u1, 1);
    EXPECT_FLOAT_EQ(sdl::LinearFill(engine::FillMethod::Horizontal, 7).u1, 1);
}

TEST(SdlLetterbox, InvertsTheEngineInputMapping) {
    const std::vector<std::pair<int, int>> sizes = {{540, 960}, {1920, 1080}, {600, 960}, {333, 2000}};
    const std::vector<engine::Vec2> points = {{0, 0}, {1080, 1920}, {540, 300}};
    for (auto [w, h] : sizes) {
        sdl::Letterbox box = sdl::Letterbox::Fit(w, h);
        engine::Input input;
        input.SetScreenSize(w, h);
        for (engine::Vec2 p : points) {
            engine::Vec2 back = input.ToLayout(box.X(p.x), box.Y(p.y));
            EXPECT_NEAR(back.x, p.x, 0.01) << w << "x" << h;
            EXPECT_NEAR(back.y, p.y, 0.01) << w << "x" << h;
        }
        SDL_Rect area = box.Area();
        EXPECT_LE(area.x + area.w, w);
        EXPECT_LE(area.y + area.h, h);
        EXPECT_TRUE(area.x == 0 || area.y == 0) << "bars on one axis only";
    }
}

// ---------------------------------------------------------------------------------------------------
// Input

SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Finger(bool down, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

struct PointerSeen {
    Kind kind;
    int id;
    float x, y;
};

std::vector<PointerSeen> TakePointers(engine::Input& input) {
    input.BeginFrame();
    std::vector<PointerSeen> seen;
    for (const auto& e : input.FramePointerEvents())
        seen.push_back({e.kind, e.id, e.x, e.y});
    return seen;
}

TEST(SdlInputMapper, MouseAndFingersBecomePointersInPixels) {
    engine::Input input;
    sdl::InputMapper mapper;
    mapper.SetWindowSize(270, 480, 540, 960); // a high-DPI window: two pixels a point

    mapper.Handle(MouseButton(true, 100, 200), input);
    mapper.Handle(MouseButton(true, 100, 200, SDL_BUTTON_RIGHT), input); // not a strike
    mapper.Handle(MouseButton(true, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                  input); // SDL's copy of a touch
    auto seen = TakePointers(input);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Kind::Down);
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_FLOAT_EQ(seen[0].x, 200);
    EXPECT_FLOAT_EQ(seen[0].y, 400);

    // The mouse holds 0: fingers take the next free ids, normalised positions become pixels. A finger
    // that goes down while others are held is never the primary pointer, not even once 0 is free.
    mapper.Handle(Finger(true, 77, 0.25f, 0.5f), input);
    mapper.Handle(Finger(true, 78, 0.75f, 0.5f), input);
    mapper.Handle(MouseButton(false, 100, 200), input);
    mapper.Handle(Finger(true, 79, 0.5f, 0.5f), input);
    mapper.Handle(Finger(false, 12345, 0, 0), input); // never went down
    seen = TakePointers(input);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_FLOAT_EQ(seen[0].x, 135);
    EXPECT_FLOAT_EQ(seen[0].y, 480);
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_EQ(seen[2].kind, Kind::Up);
    EXPECT_EQ(seen[2].id, 0);
    EXPECT_EQ(seen[3].id, 3);
    EXPECT_FALSE(input.PointerWentDown());

    mapper.Handle(Finger(false, 78, 0.75f, 0.5f), input);
    seen = TakePointers(input);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Kind::Up);
    EXPECT_EQ(seen[0].id, 2);

    // Focus lost: the two fingers still down are let go.
    mapper.ReleaseAll(input);
    seen = TakePointers(input);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, Kind::Up);
    EXPECT_EQ(seen[1].kind, Kind::Up);

    // With nothing held the next finger is the primary pointer again, and the engine strikes with it.
    mapper.Handle(Finger(true, 80, 0.5f, 0.25f), input);
    seen = TakePointers(input);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_FLOAT_EQ(input.PointerPosition().y, 240);
}

TEST(SdlInputMapper, KeysByTheirPlaceWithoutRepeats) {
    engine::Input input;
    sdl::InputMapper mapper;
    mapper.Handle(KeyEvent(true, SDL_SCANCODE_A), input);
    mapper.Handle(KeyEvent(true, SDL_SCANCODE_RIGHT), input);
    mapper.Handle(KeyEvent(true, SDL_SCANCODE_Q), input);
    input.BeginFrame();
    EXPECT_TRUE(input.KeyWentDown(engine::Key::A));
    EXPECT_TRUE(input.KeyWentDown(engine::Key::Right));
    EXPECT_FALSE(input.KeyWentDown(engine::Key::Left));

    mapper.Handle(KeyEvent(true, SDL_SCANCODE_A, true), input); // auto-repeat is no new strike
    input.BeginFrame();
    EXPECT_FALSE(input.KeyWentDown(engine::Key::A));
    EXPECT_TRUE(input.KeyHeld(engine::Key::A));

    mapper.Handle(KeyEvent(false, SDL_SCANCODE_A), input);
    mapper.Handle(KeyEvent(true, SDL_SCANCODE_ESCAPE), input);
    input.BeginFrame();
    EXPECT_FALSE(input.KeyHeld(engine::Key::A));
    EXPECT_TRUE(input.KeyWentDown(engine::Key::Escape));

    mapper.ReleaseAll(input);
    input.BeginFrame();
    EXPECT_FALSE(input.KeyHeld(engine::Key::Right));
    EXPECT_FALSE(input.KeyHeld(engine::Key::Escape));
}

// A virtual game controller with every button; its device index, or negative when SDL refuses it.
int AttachTestPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// A window starts SDL's gamepads after its first frame, once however often it asks, and a pad plugged
// in then is announced.
TEST(SdlInputMapper, GamepadsStartWhenAskedAndOnce) {
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ASSERT_TRUE(libraries.Ok()) << libraries.Error();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    libraries.StartGamepads();
    libraries.StartGamepads();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    const int device = AttachTestPad();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED),
              1);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "started once";
}

TEST(SdlInputMapper, GamepadsArePluggedInAndStrike) {
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    sdl::SdlLibraries libraries(SDL_INIT_GAMECONTROLLER);
    ASSERT_TRUE(libraries.Ok()) << libraries.Error();
    engine::Input input;
    sdl::InputMapper mapper;
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            mapper.Handle(e, input);
        input.BeginFrame();
    };

    int device = AttachTestPad();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    pump();
    ASSERT_EQ(mapper.OpenGamepads(), 1);

    // Left shoulder and d-pad left are both the left strike: one press, released when both let go.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    pump();
    EXPECT_TRUE(input.KeyWentDown(engine::Key::Left));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    pump();
    EXPECT_FALSE(input.KeyWentDown(engine::Key::Left));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0);
    pump();
    EXPECT_TRUE(input.KeyHeld(engine::Key::Left));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    pump();
    EXPECT_FALSE(input.KeyHeld(engine::Key::Left));

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    pump();
    EXPECT_TRUE(input.KeyWentDown(engine::Key::Right));

    // Unplugged while held: the strike is let go.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(mapper.OpenGamepads(), 0);
    EXPECT_FALSE(input.KeyHeld(engine::Key::Right));
}

TEST(SdlWindowState, PausesOnFocusLossAndMinimisingAndDrawsOnlyWhenVisible) {
    struct Step {
        Uint8 event;
        std::optional<bool> pauseChange;
        bool visible;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, true},
        {SDL_WINDOWEVENT_MINIMIZED, std::nullopt, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, std::nullopt, false}, // still minimised
        {SDL_WINDOWEVENT_RESTORED, false, true},
        {SDL_WINDOWEVENT_HIDDEN, true, false},
        {SDL_WINDOWEVENT_SHOWN, false, true},
        {SDL_WINDOWEVENT_EXPOSED, std::nullopt, true},
    };
    sdl::WindowState state;
    EXPECT_FALSE(state.Paused());
    for (const auto& s : steps) {
        SDL_WindowEvent e{};
        e.event = s.event;
        EXPECT_EQ(state.Handle(e), s.pauseChange) << int(s.event);
        EXPECT_EQ(state.Visible(), s.visible) << int(s.event);
    }
}

// ---------------------------------------------------------------------------------------------------
// Window placement, renderer choice, pacing

TEST(SdlWindowPlacement, ReadsWhatItWritesAndIgnoresNonsense) {
    struct Case {
        std::string text;
        sdl::WindowPlacement expect;
        const char* damagedLine; // the line named, or null for a file read as it is
    };
    const Case cases[] = {
        {"width=600\nheight=1000\nfullscreen=1\n", {600, 1000, true}, nullptr},
        {"height=800\r\nwidth=450\r\n", {450, 800, false}, nullptr},
        {"", {}, nullptr},
        {"width=600\n\nscale=2\nheight=1000", {600, 1000, false}, nullptr},
        // One damaged line spoils the whole file: the good lines before it are not kept either.
        {"width=600\nheight=10\nfullscreen=2\n", {}, "line 2 "},
        {"width=600\nheight=999999\n", {}, "line 2 "},
        {"width=99999999999999999999\n", {}, "line 1 "},
        {"width=600\nheight=1000\nfulls", {}, "line 3 "},
        {"width=600\nheight=", {}, "line 2 "},
        {"width=abc\nheight=900x\n", {}, "line 1 "},
        {"width=600\nheight=900x\n", {}, "line 2 "},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, "line 1 "},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(sdl::ParsePlacement(c.text, &problem), c.expect) << c.text;
        if (c.damagedLine)
            EXPECT_NE(problem.find(c.damagedLine), std::string::npos) << c.text << ": " << problem;
        else
            EXPECT_EQ(problem, "") << c.text;
    }

    test_support::TempFolder temp{"tessarin-sdl"};
    fs::path file = temp.Path() / "window.txt";
    EXPECT_EQ(sdl::ReadPlacement(file), sdl::WindowPlacement{});
    ASSERT_EQ(sdl::WritePlacement(file, {700, 1200, true}), "");
    EXPECT_EQ(sdl::ReadPlacement(file), (sdl::WindowPlacement{700, 1200, true}));
    const fs::path nowhere = temp.Path() / "no" / "such" / "folder.txt";
    const std::string problem = sdl::WritePlacement(nowhere, {});
    EXPECT_NE(problem.find(nowhere.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}

TEST(SdlWindow, OpensHiddenAtTheSavedPlacementAndShowsAsItWasLeft) {
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
    ASSERT_TRUE(libraries.Ok()) << libraries.Error();
    for (const sdl::WindowPlacement placement :
         {sdl::WindowPlacement{}, sdl::WindowPlacement{700, 1200, false},
          sdl::WindowPlacement{600, 1000, true}}) {
        sdl::Window window("test", placement);
        EXPECT_NE(SDL_GetWindowFlags(window.Get()) & SDL_WINDOW_HIDDEN, 0u) << placement.width;
        window.Show();
        EXPECT_NE(SDL_GetWindowFlags(window.Get()) & SDL_WINDOW_SHOWN, 0u) << placement.width;
        EXPECT_EQ(window.Fullscreen(), placement.fullscreen) << placement.width;
        EXPECT_EQ(window.Placement(), placement);
        if (!placement.fullscreen) {
            int wide = 0, high = 0;
            window.SizeInPoints(wide, high);
            EXPECT_EQ(wide, placement.width);
            EXPECT_EQ(high, placement.height);
        }
    }
}

TEST(SdlWindow, F11AndAltEnterSwitchFullscreenAndTheWindowedSizeIsKept) {
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
    ASSERT_TRUE(libraries.Ok()) << libraries.Error();
    sdl::Window window("test", {600, 1000, false});
    auto key = [](SDL_Keycode sym, Uint16 mod) {
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.keysym.sym = sym;
        e.keysym.mod = mod;
        return e;
    };
    EXPECT_FALSE(window.HandleKey(key(SDLK_RETURN, KMOD_NONE)));
    EXPECT_FALSE(window.HandleKey(key(SDLK_a, KMOD_LALT)));
    EXPECT_FALSE(window.Fullscreen());
    EXPECT_TRUE(window.HandleKey(key(SDLK_F11, KMOD_NONE)));
    EXPECT_TRUE(window.Fullscreen());
    EXPECT_EQ(window.Placement(), (sdl::WindowPlacement{600, 1000, true}));
    EXPECT_TRUE(window.HandleKey(key(SDLK_RETURN, KMOD_RALT)));
    EXPECT_FALSE(window.Fullscreen());
    EXPECT_EQ(window.Placement(), (sdl::WindowPlacement{600, 1000, false}));
}

// Runs what opens an X11 window in a child process and hands back its result (plain data): SDL's X11
// libraries hold a few allocations to the end of the process (D-Bus, the input method), and the child
// ends without the leak check's report on them. None when the child gave nothing back.
template <class Result> std::optional<Result> InChildProcess(const std::function<Result()>& run) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        close(pipeFds[0]);
        const Result result = run();
        const bool written = write(pipeFds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(written ? 0 : 1);
    }
    close(pipeFds[1]);
    Result result{};
    const ssize_t got = read(pipeFds[0], &result, sizeof result);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof result))
        return std::nullopt;
    return result;
}

// What the window says of its size at each step of the fullscreen test, and what it keeps.
struct SizesSeen {
    struct Size {
        int pointsWide = 0, pointsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
    } first, windowed, fullscreen, back;
    bool hiddenUntilShown = false;
    SDL_Point minimum{};
    sdl::WindowPlacement kept;
    bool opened = false;
};

// A window opened at a saved placement on the display, then asked for fullscreen and back, with its
// events handled as the window's loop does.
SizesSeen ToggleFullscreenOn(const std::string& display, const sdl::WindowPlacement& placement) {
    SizesSeen seen;
    test_support::ScopedEnv displayEnv{"DISPLAY", display};
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "x11"};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
    if (!libraries.Ok())
        return seen;
    sdl::Window window("test", placement);
    seen.hiddenUntilShown = (SDL_GetWindowFlags(window.Get()) & SDL_WINDOW_HIDDEN) != 0;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
        SDL_CreateRenderer(window.Get(), -1, SDL_RENDERER_SOFTWARE), SDL_DestroyRenderer);
    if (!renderer)
        return seen;
    window.Show();
    seen.opened = true;
    // The first frame's size, before any of the window's events: it is on the screen at its size.
    window.SizeInPoints(seen.first.pointsWide, seen.first.pointsHigh);
    window.SizeInPixels(renderer.get(), seen.first.pixelsWide, seen.first.pixelsHigh);
    auto settle = [&](SizesSeen::Size& size) {
        for (int i = 0; i < 30; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_WINDOWEVENT)
                    window.Handle(event.window);
            SDL_Delay(10);
        }
        window.SizeInPoints(size.pointsWide, size.pointsHigh);
        window.SizeInPixels(renderer.get(), size.pixelsWide, size.pixelsHigh);
    };
    settle(seen.windowed);
    window.ToggleFullscreen();
    settle(seen.fullscreen);
    window.ToggleFullscreen();
    settle(seen.back);
    seen.kept = window.Placement();
    seen.minimum = test_support::MinimumSizeHint(window.Get()).value_or(SDL_Point{});
    return seen;
}

TEST(SdlWindow, FullscreenWithNoWindowManagerDrawsAtTheSizeTheWindowReallyHas) {
    // On an X server of its own, with no window manager: the fullscreen request changes SDL's idea of
    // the size and nothing on the screen, so frames must go on at the window's own size.
    test_support::ScopedXvfb server;
    if (!server.Ok())
        GTEST_SKIP() << "no Xvfb";
    // The default size, and a saved one the window must open at rather than be resized to.
    for (const sdl::WindowPlacement placement :
         {sdl::WindowPlacement{}, sdl::WindowPlacement{600, 1000, false}}) {
        const std::string what = std::to_string(placement.width) + " x " + std::to_string(placement.height);
        const std::optional<SizesSeen> child =
            InChildProcess<SizesSeen>([&] { return ToggleFullscreenOn(server.Display(), placement); });
        ASSERT_TRUE(child) << what;
        const SizesSeen& seen = *child;
        ASSERT_TRUE(seen.opened) << what;
        EXPECT_TRUE(seen.hiddenUntilShown) << what;
        for (const auto& [when, size] :
             {std::pair{"first frame", seen.first}, std::pair{"windowed", seen.windowed},
              std::pair{"after asking for fullscreen", seen.fullscreen},
              std::pair{"back from fullscreen", seen.back}}) {
            EXPECT_EQ(size.pointsWide, placement.width) << what << ", " << when;
            EXPECT_EQ(size.pointsHigh, placement.height) << what << ", " << when;
            EXPECT_EQ(size.pixelsWide, placement.width) << what << ", " << when;
            EXPECT_EQ(size.pixelsHigh, placement.height) << what << ", " << when;
        }
        EXPECT_EQ(seen.kept, placement) << what;
        EXPECT_EQ(seen.minimum.x, sdl::WindowPlacement::MinWidth) << what;
        EXPECT_EQ(seen.minimum.y, sdl::WindowPlacement::MinHeight) << what;
    }
}

TEST(SdlWindow, AWindowOpenedInFullscreenKeepsItsMinimumSizeForWhenItLeavesIt) {
    test_support::ScopedXvfb server;
    if (!server.Ok())
        GTEST_SKIP() << "no Xvfb";
    struct Seen {
        bool opened = false, fullscreen = false;
        SDL_Point minimum{};
        sdl::WindowPlacement kept;
    };
    const std::optional<Seen> seen = InChildProcess<Seen>([&] {
        Seen result;
        test_support::ScopedEnv displayEnv{"DISPLAY", server.Display()};
        test_support::ScopedEnv video{"SDL_VIDEODRIVER", "x11"};
        sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
        if (!libraries.Ok())
            return result;
        sdl::Window window("test", {600, 1000, true});
        window.Show();
        result.opened = true;
        result.fullscreen = window.Fullscreen();
        result.minimum = test_support::MinimumSizeHint(window.Get()).value_or(SDL_Point{});
        window.ToggleFullscreen();
        result.kept = window.Placement();
        return result;
    });
    ASSERT_TRUE(seen);
    ASSERT_TRUE(seen->opened);
    EXPECT_TRUE(seen->fullscreen);
    EXPECT_EQ(seen->minimum.x, sdl::WindowPlacement::MinWidth);
    EXPECT_EQ(seen->minimum.y, sdl::WindowPlacement::MinHeight);
    EXPECT_EQ(seen->kept, (sdl::WindowPlacement{600, 1000, false}));
}

// Whether a message sent to a window from another client reached its queue in the next frame while
// the window skipped the pumps it did not need, its frames sleeping on the connection as the window's
// do: one sent during a frame, and one that came while a present waited on the server (which reads it
// off the socket on the way to its reply, so the sleep after it sees nothing). And whether a SIGINT
// that broke a frame's sleep reached the queue as SDL's quit in the next frame, between those pumps.
struct MessagesSeen {
    bool opened = false, skippedPumps = false, duringFrame = false, duringPresent = false, signalled = false;
};

MessagesSeen MessagesBetweenSkippedPumps(const std::string& display) {
    MessagesSeen seen;
    test_support::ScopedEnv displayEnv{"DISPLAY", display};
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "x11"};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
    if (!libraries.Ok())
        return seen;
    sdl::Window window("test", sdl::WindowPlacement{});
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
        SDL_CreateRenderer(window.Get(), -1, SDL_RENDERER_SOFTWARE), SDL_DestroyRenderer);
    if (!renderer)
        return seen;
    window.Show();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    sdl::EventPumping pumping(window.Get());
    if (!pumping.Watches())
        return seen;
    seen.opened = true;
    double now = 0;
    bool found = false;
    // A frame as the window's loop has it: the sleep before it, the pump when due, then the queue
    // read whole.
    auto frame = [&](long wanted) {
        pumping.Sleep(2000000);
        now += 1.0 / 60;
        const bool pumped = pumping.BeforeEvents(now);
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            found = test_support::IsClientMessage(event, wanted) || found;
        return pumped;
    };
    // The window's own events come and go; then, idle, it pumps on SDL's period only. Each message
    // goes just after such a pump, when no other would come before the next period.
    auto untilPeriodicPump = [&] {
        int skipped = 0;
        for (int i = 0; i < 60; ++i) {
            if (!frame(0))
                ++skipped;
            else if (skipped > 0)
                return true;
        }
        return false;
    };
    for (int i = 0; i < 30; ++i) {
        SDL_Delay(5);
        frame(0);
    }
    seen.skippedPumps = untilPeriodicPump();
    found = false;
    if (test_support::SendClientMessage(window.Get(), 1)) {
        frame(1);
        seen.duringFrame = found;
    }
    untilPeriodicPump();
    found = false;
    if (test_support::SendClientMessage(window.Get(), 2)) {
        SDL_RenderClear(renderer.get());
        SDL_RenderPresent(renderer.get());
        frame(2);
        seen.duringPresent = found;
    }
    // SDL's own handler takes the signal (it is not there when something else had one).
    struct sigaction handler {};
    if (sigaction(SIGINT, nullptr, &handler) != 0 || handler.sa_handler == SIG_DFL ||
        handler.sa_handler == SIG_IGN)
        return seen;
    untilPeriodicPump();
    // Sent until the sleep is over, so that one of them comes while it waits.
    std::atomic<bool> slept{false};
    const pthread_t sleeper = pthread_self();
    std::thread sender([&] {
        while (!slept.load()) {
            pthread_kill(sleeper, SIGINT);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    pumping.Sleep(200000000);
    slept.store(true);
    sender.join();
    now += 1.0 / 60;
    pumping.BeforeEvents(now);
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        seen.signalled = event.type == SDL_QUIT || seen.signalled;
    return seen;
}

TEST(SdlEventPumping, AMessageFromTheServerOrASignalReachesTheQueueInTheNextFrameBetweenSkippedPumps) {
    test_support::ScopedXvfb server;
    if (!server.Ok())
        GTEST_SKIP() << "no Xvfb";
    const std::optional<MessagesSeen> seen =
        InChildProcess<MessagesSeen>([&] { return MessagesBetweenSkippedPumps(server.Display()); });
    ASSERT_TRUE(seen);
    ASSERT_TRUE(seen->opened);
    EXPECT_TRUE(seen->skippedPumps);
    EXPECT_TRUE(seen->duringFrame);
    EXPECT_TRUE(seen->duringPresent);
    EXPECT_TRUE(seen->signalled);
}

// What a window saw of keys pressed on it after SDL's video started without Xlib's compose table, and
// how the variable naming that table stood after the start (given before it as `before`).
struct KeysSeen {
    bool opened = false;
    bool composeAsBefore = false;
    int pressed = 0;
    SDL_Scancode scancodes[3] = {};
};

KeysSeen KeysAfterTheStart(const std::string& display, const std::optional<std::string>& before) {
    KeysSeen seen;
    test_support::ScopedEnv displayEnv{"DISPLAY", display};
    test_support::ScopedEnv video{"SDL_VIDEODRIVER", "x11"};
    test_support::ScopedEnv compose{"XCOMPOSEFILE", before};
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO);
    const char* after = std::getenv("XCOMPOSEFILE");
    seen.composeAsBefore = before ? after && *before == after : !after;
    if (!libraries.Ok())
        return seen;
    sdl::Window window("test", sdl::WindowPlacement{});
    window.Show();
    SDL_Event event;
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(5);
        while (SDL_PollEvent(&event)) {
        }
    }
    seen.opened = true;
    for (const char* key : {"a", "Escape", "F11"}) {
        if (!test_support::SendKeyPress(window.Get(), key))
            return seen;
        SDL_Delay(10);
        while (SDL_PollEvent(&event))
            if (event.type == SDL_KEYDOWN && seen.pressed < 3)
                seen.scancodes[seen.pressed++] = event.key.keysym.scancode;
    }
    return seen;
}

TEST(SdlLibraries, VideoStartsWithoutTheComposeTableAndKeysStillComeAndTheVariableIsPutBack) {
    test_support::ScopedXvfb server;
    if (!server.Ok())
        GTEST_SKIP() << "no Xvfb";
    for (const std::optional<std::string>& before :
         {std::optional<std::string>{}, std::optional<std::string>{"/tmp/players-own-compose"}}) {
        SCOPED_TRACE(before.value_or("(unset)"));
        const std::optional<KeysSeen> seen =
            InChildProcess<KeysSeen>([&] { return KeysAfterTheStart(server.Display(), before); });
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->composeAsBefore);
        ASSERT_TRUE(seen->opened);
        ASSERT_EQ(seen->pressed, 3);
        EXPECT_EQ(seen->scancodes[0], SDL_SCANCODE_A);
        EXPECT_EQ(seen->scancodes[1], SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(seen->scancodes[2], SDL_SCANCODE_F11);
    }
}

TEST(SdlRendererChoice, SoftwareUnlessRealHardwareIsBehindOpenGl) {
    struct Case {
        const char* what;
        sdl::MachineFacts facts;
        std::optional<std::string> gl;
        bool software;
        bool probes;
    };
    const sdl::MachineFacts gpu{"x11", false, true, true};
    const Case cases[] = {
        {"dummy driver", {"dummy", false, true, true}, "AMD Radeon", true, false},
        {"offscreen driver", {"offscreen", false, true, true}, "AMD Radeon", true, false},
        {"forced software GL", {"x11", true, true, true}, "AMD Radeon", true, false},
        {"no accelerated SDL driver", {"x11", false, false, true}, "AMD Radeon", true, false},
        {"no GPU device", {"x11", false, true, false}, "llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
        {"llvmpipe", gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", true, true},
        {"softpipe", gpu, "Gallium 0.4 on softpipe", true, true},
        {"a GPU", gpu, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, true},
        {"a GPU whose GL context does not open here", gpu, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        bool probed = false;
        std::string reason;
        bool software = sdl::PreferSoftware(
            c.facts,
            [&] {
                probed = true;
                return c.gl;
            },
            reason);
        EXPECT_EQ(software, c.software) << c.what;
        EXPECT_EQ(probed, c.probes) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
    EXPECT_EQ(sdl::ParseRenderDriver("auto"), sdl::RenderDriver::Auto);
    EXPECT_EQ(sdl::ParseRenderDriver("software"), sdl::RenderDriver::Software);
    EXPECT_EQ(sdl::ParseRenderDriver("accelerated"), sdl::RenderDriver::Accelerated);
    EXPECT_EQ(sdl::ParseRenderDriver("Software"), std::nullopt);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(SdlFrameLimiter, SleepsToTheTargetRate) {
    for (bool vsync : {false, true}) {
        sdl::FrameLimiter limiter(vsync);
        Uint64 start = SDL_GetPerformanceCounter();
        double cpu = CpuSeconds();
        for (int i = 0; i < 21; ++i)
            limiter.Wait(100);
        double wall = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
        EXPECT_GT(wall, 0.17) << vsync;
        EXPECT_LT(wall, 1.0) << vsync;
        EXPECT_LT(CpuSeconds() - cpu, wall / 4) << "a busy wait? vsync " << vsync;
    }
}

// ---------------------------------------------------------------------------------------------------
// Sound

class SdlMixerTest : public ::testing::Test {
protected:
    SdlMixerTest() {
        fs::create_directories(sounds);
        WriteWav(sounds / "half.wav", 22050, 1, 0.5);
        WriteWav(sounds / "quarter.wav", 44100, 2, 0.25);
    }
    test_support::TempFolder temp{"tessarin-sdl"};
    fs::path sounds = temp.Path() / "sfx";
    std::vector<std::string> lines;
    sdl::LogLine log = [this](const std::string& line) { lines.push_back(line); };
};

TEST_F(SdlMixerTest, SourcesRestartAndOneShotsOverlap) {
    test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    sdl::MixerAudio audio(sounds, log);
    ASSERT_TRUE(audio.DeviceOpen()) << (lines.empty() ? "" : lines[0]);
    EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 0.002);
    EXPECT_NEAR(audio.ClipLength({"quarter.wav"}), 0.25, 0.002);
    EXPECT_EQ(audio.ClipLength({"missing.wav"}), 0);
    EXPECT_EQ(audio.ClipLength({}), 0);

    engine::AudioSource hit(&audio), loop(&audio);
    audio.Play(hit, {"half.wav"}, false);
    audio.Play(hit, {"half.wav"}, false); // restarts on its own channel
    audio.Play(loop, {"quarter.wav"}, true);
    EXPECT_TRUE(audio.SourceSounding(hit));
    EXPECT_TRUE(audio.SourceSounding(loop));
    EXPECT_EQ(audio.OneShotsSounding(), 0);

    for (int i = 0; i < 3; ++i)
        audio.PlayOneShot(hit, {"half.wav"});
    EXPECT_EQ(audio.OneShotsSounding(), 3);
    for (int i = 0; i < sdl::MixerAudio::OneShotChannels + 4; ++i)
        audio.PlayOneShot(hit, {"half.wav"});
    EXPECT_EQ(audio.OneShotsSounding(), sdl::MixerAudio::OneShotChannels);

    audio.Stop(hit);
    EXPECT_FALSE(audio.SourceSounding(hit));
    EXPECT_TRUE(audio.SourceSounding(loop));
    EXPECT_GT(audio.OneShotsSounding(), 0) << "stopping a source leaves its one-shots";

    // The loop is still sounding after its clip's length.
    SDL_Delay(350);
    EXPECT_TRUE(audio.SourceSounding(loop));

    audio.Play(hit, {"missing.wav"}, false);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("missing.wav") != std::string::npos; }),
              1);
}

// The device is opened by the first call that needs it: the first sound asked for plays, and a length
// asked for first is the device's.
TEST_F(SdlMixerTest, TheFirstCallThatNeedsTheDeviceOpensIt) {
    test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    // One device at a time (SDL's dummy driver opens no second one).
    {
        sdl::MixerAudio audio(sounds, log);
        engine::AudioSource source(&audio);
        audio.Play(source, {"half.wav"}, false);
        EXPECT_TRUE(audio.SourceSounding(source)) << (lines.empty() ? "" : lines[0]);
    }
    {
        sdl::MixerAudio audio(sounds, log);
        engine::AudioSource source(&audio);
        audio.PlayOneShot(source, {"quarter.wav"});
        EXPECT_EQ(audio.OneShotsSounding(), 1) << (lines.empty() ? "" : lines[0]);
    }
    {
        sdl::MixerAudio audio(sounds, log);
        EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 0.002);
        EXPECT_TRUE(audio.DeviceOpen()) << "measured in the device's format";
    }
    // Stopping or asking what sounds opens nothing: nothing can sound yet.
    sdl::MixerAudio audio(sounds, log);
    engine::AudioSource source(&audio);
    audio.Stop(source);
    EXPECT_FALSE(audio.SourceSounding(source));
    EXPECT_EQ(audio.OneShotsSounding(), 0);
    audio.OpenDevice();
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_TRUE(lines.empty());
}

// Opened ahead, on a thread, the device is waited for by the first call that needs it or asks what
// sounds; a missing one is said once, on the thread that waited, never on the one that probed.
TEST_F(SdlMixerTest, ADeviceOpenedAheadIsWaitedForByTheFirstCallThatNeedsIt) {
    std::vector<std::thread::id> sayers;
    const sdl::LogLine sayer = [&](const std::string& line) {
        lines.push_back(line);
        sayers.push_back(std::this_thread::get_id());
    };
    {
        test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
        sdl::MixerAudio audio(sounds, sayer);
        audio.OpenDeviceAhead();
        EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 0.002);
        EXPECT_TRUE(audio.DeviceOpen()) << "measured in the device's format";
    }
    {
        test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
        sdl::MixerAudio audio(sounds, sayer);
        engine::AudioSource source(&audio);
        audio.OpenDeviceAhead();
        audio.Play(source, {"half.wav"}, false);
        EXPECT_TRUE(audio.SourceSounding(source));
        EXPECT_TRUE(lines.empty()) << lines[0];
    }
    {
        test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
        sdl::MixerAudio audio(sounds, sayer);
        engine::AudioSource source(&audio);
        audio.OpenDeviceAhead();
        audio.OpenDeviceAhead();
        audio.Stop(source);
        EXPECT_EQ(audio.OneShotsSounding(), 0);
        EXPECT_FALSE(audio.DeviceOpen());
        audio.OpenDevice();
        EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 1e-6) << "the file's own length";
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silently"), std::string::npos);
    EXPECT_EQ(sayers[0], std::this_thread::get_id());
    // Gone before anything asked for it: the probe is waited for, and nothing is said.
    {
        test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
        sdl::MixerAudio audio(sounds, sayer);
        audio.OpenDeviceAhead();
    }
    EXPECT_EQ(lines.size(), 1u);
}

// Whether a thread of this process bears the name.
bool ThreadNamed(const std::string& name) {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}

// With ALSA and no sound card, SDL's audio (and its thread looking for cards) is shut down once the
// mixer knows there is no device, and the subsystem is given back at the end; a mixer after it, opening
// its device ahead, does the same.
TEST_F(SdlMixerTest, WithoutADeviceSdlsAudioIsShutDownAndGivenBack) {
    test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "alsa"};
    for (int round = 0; round < 2; ++round) {
        {
            sdl::MixerAudio audio(sounds, log);
            if (round == 1)
                audio.OpenDeviceAhead();
            if (audio.DeviceOpen())
                GTEST_SKIP() << "this machine has a sound card";
            if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
                GTEST_SKIP() << "SDL's ALSA driver does not start here";
            // The mixer goes on while SDL's thread is let go; it is gone well before the mixer is.
            bool looking = true;
            for (int i = 0; i < 500 && looking; ++i) {
                looking = ThreadNamed("SDLHotplugALSA");
                if (looking)
                    SDL_Delay(10);
            }
            EXPECT_FALSE(looking) << round;
            EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 1e-6) << round;
            engine::AudioSource source(&audio);
            audio.Play(source, {"half.wav"}, false);
            EXPECT_FALSE(audio.SourceSounding(source)) << round;
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << round;
        EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << round;
    }
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SdlMixerTest, WithoutADeviceSilentWithLengthsFromTheFiles) {
    test_support::ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
    sdl::MixerAudio audio(sounds, log);
    EXPECT_FALSE(audio.DeviceOpen());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silently"), std::string::npos);
    EXPECT_NEAR(audio.ClipLength({"half.wav"}), 0.5, 1e-6);
    EXPECT_NEAR(audio.ClipLength({"quarter.wav"}), 0.25, 1e-6);
    EXPECT_EQ(audio.ClipLength({"missing.wav"}), 0);
    engine::AudioSource source(&audio);
    audio.Play(source, {"half.wav"}, false);
    audio.PlayOneShot(source, {"half.wav"});
    EXPECT_FALSE(audio.SourceSounding(source));
    EXPECT_EQ(audio.OneShotsSounding(), 0);
}

} // namespace
