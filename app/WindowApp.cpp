#include "app/WindowApp.h"

#include <SDL2/SDL.h>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

#include "app/AutoPlay.h"
#include "app/GameSession.h"
#include "app/LocalAdNetworkOptions.h"
#include "app/ScenarioRunner.h"
#include "backends/desktop/FilePreferenceStore.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/desktop/JsonLinesAnalytics.h"
#include "backends/desktop/LocalAdNetwork.h"
#include "backends/desktop/LocalGameServices.h"
#include "backends/desktop/SystemWallClock.h"
#include "backends/sdl/AdNetworkOverlay.h"
#include "backends/sdl/FrameLimiter.h"
#include "backends/sdl/GameServicesOverlay.h"
#include "backends/sdl/InputMapper.h"
#include "backends/sdl/MixerAudio.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/OverlayInput.h"
#include "backends/sdl/RendererChoice.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/SdlLinkOpener.h"
#include "backends/sdl/Window.h"
#include "backends/sdl/WindowState.h"
#include "config/ScreenLoader.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/Services.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "DejaVuSans-Bold.ttf";
constexpr const char* kPlacementFile = "window.txt";

// Seconds since this process was started: from the moment a launcher stamped just before its exec
// (CLOCK_MONOTONIC nanoseconds in FLOOR_T0_NS, as the performance floor's ./launch does, so the game
// and the floor are timed alike), else since the kernel started it, to the clock tick.
std::optional<double> SecondsSinceProcessStart() {
    if (const char* stamp = std::getenv("FLOOR_T0_NS"); stamp && *stamp) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
               static_cast<double>(std::strtoll(stamp, nullptr, 10)) / 1e9;
    }
    std::ifstream in("/proc/self/stat");
    std::string text;
    if (!std::getline(in, text))
        return std::nullopt;
    // The command name (field 2) may hold blanks: count the fields after its closing parenthesis.
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           static_cast<double>(startTicks) / ticksPerSecond;
}

fs::path UserSettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return fs::path(config) / "tessarin" / "settings.json";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".config" / "tessarin" / "settings.json";
    return {};
}

// A new deal every time the game is opened; tournaments seed the generator themselves.
int32_t FreshSeed() {
    auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<int32_t>((now ^ (now >> 32) ^ static_cast<uint64_t>(getpid())) & 0x7fffffff);
}

// Lines of the backend and the services: to the engine's log once it exists, to stderr before.
struct LogForward {
    engine::Log* log = nullptr;
    void Write(const std::string& line) const {
        if (log)
            log->Write(line);
        else
            std::cerr << line << '\n';
    }
};

struct FrameStats {
    double startup = -1; // seconds from process start to the first presented frame
    double firstFrame = 0;
    double longest = 0;
    long long presented = 0;
};

void PrintTiming(const FrameStats& stats, const sdl::WindowRenderer& renderer) {
    char line[256];
    std::snprintf(line, sizeof(line),
                  "timing startup_ms=%.1f first_frame_ms=%.1f frames=%lld longest_frame_ms=%.1f renderer=%s",
                  stats.startup * 1000, stats.firstFrame * 1000, stats.presented, stats.longest * 1000,
                  renderer.name.c_str());
    std::cout << line << " (" << renderer.reason << ")\n";
}

// Hands the events since the last frame to the window, the overlays, the input and the game; true when
// the player closed the window. Focus and visibility changes reach the game as pause and resume.
bool PumpEvents(sdl::Window& window, sdl::WindowState& state, sdl::OverlayInput& overlays,
                sdl::InputMapper& input, engine::Engine& engine, bool& paused) {
    bool closed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closed = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            window.Handle(event.window);
            if (auto nowPaused = state.Handle(event.window); nowPaused && *nowPaused != paused) {
                if (*nowPaused)
                    input.ReleaseAll(engine.GetInput());
                paused = *nowPaused;
                engine.PostPause(paused);
            }
        } else {
            const bool windowKey =
                (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && window.HandleKey(event.key);
            if (!windowKey && !overlays.Take(event, input))
                input.Handle(event, engine.GetInput());
        }
    }
    return closed;
}

// What the services' screens would draw this frame, as a number that changes when it does. An open
// services screen is drawn every frame (it is rarely open and its rows are few).
uint64_t OverlayFingerprint(const desktop::LocalAdNetwork::View& ad,
                            const desktop::GameServicesScreen& screen, uint64_t render) {
    uint64_t hash = 1469598103934665603ull;
    auto note = [&hash](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    const bool flags[] = {ad.banner, ad.video, ad.rewardEarned,
                          screen.open != desktop::GameServicesScreen::Kind::None};
    note(flags, sizeof flags);
    const desktop::LocalAdNetwork::Rect rects[] = {ad.bannerRect, ad.closeRect};
    note(rects, sizeof rects);
    for (const std::string* text : {&ad.bannerText, &ad.videoTitle, &ad.videoStatus}) {
        note(text->data(), text->size());
        note("", 1);
    }
    if (screen.open != desktop::GameServicesScreen::Kind::None)
        note(&render, sizeof render);
    return hash;
}

} // namespace

int RunWindow(const WindowOptions& options) {
    const std::optional<double> launchAge = SecondsSinceProcessStart();
    const auto launched = std::chrono::steady_clock::now();

    config::Settings settings;
    std::optional<sdl::RenderDriver> driver;
    desktop::LocalAdNetwork::Options adOptions;
    try {
        settings = config::Settings::LoadDefaults(options.dataDir / "settings.json");
        if (fs::path user = UserSettingsFile(); !user.empty())
            settings.MergeFile(user);
        for (const auto& assignment : options.settings)
            settings.SetAssignment(assignment);
        adOptions = LocalAdNetworkOptions(settings);
        driver = sdl::ParseRenderDriver(settings.Has("render.driver") ? settings.GetString("render.driver")
                                                                      : "auto");
    } catch (const config::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    if (!driver) {
        std::cerr << "setting 'render.driver' takes auto, software or accelerated\n";
        return 1;
    }

    sdl::SdlLibraries libraries(SDL_INIT_VIDEO | SDL_INIT_EVENTS, true);
    // With no display SDL falls back on its offscreen driver by itself; a window nobody can see is no
    // window, unless that driver was asked for (smoke tests ask for the dummy one).
    const char* chosen = libraries.Ok() ? SDL_GetCurrentVideoDriver() : nullptr;
    bool invisible = chosen && (std::string(chosen) == "offscreen" || std::string(chosen) == "dummy");
    if (!libraries.Ok() || (invisible && !std::getenv("SDL_VIDEODRIVER"))) {
        std::cerr << "tessarin: no display to open a window on ("
                  << (libraries.Ok() ? std::string("only the ") + chosen + " video driver"
                                     : libraries.Error())
                  << "); run the game headless with --script FILE, or draw a screen into a picture with "
                     "--screenshot FILE.png --script FILE\n";
        return 1;
    }

    LogForward forward;
    sdl::LogLine log = [&forward](const std::string& line) { forward.Write(line); };
    const fs::path folder = desktop::DefaultDataFolder();
    std::optional<sdl::Window> window;
    try {
        window.emplace("Tessarin", sdl::ReadPlacement(folder / kPlacementFile));
    } catch (const std::runtime_error& e) {
        std::cerr << "tessarin: " << e.what() << '\n';
        return 1;
    }
    sdl::WindowRenderer renderer = sdl::CreateWindowRenderer(window->Get(), *driver);
    if (!renderer.renderer) {
        std::cerr << "tessarin: cannot draw in the window: " << renderer.reason << '\n';
        return 1;
    }
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> rendererOwner(renderer.renderer,
                                                                         SDL_DestroyRenderer);

    // Declared before the session: sounds, stores and services outlive every object of the game.
    sdl::MixerAudio audio(options.dataDir / "sfx", log);
    desktop::FilePreferenceStore prefs(folder, log);
    desktop::SystemWallClock wallClock;
    desktop::IcuLocale locale;
    sdl::SdlLinkOpener links(log);
    platform::Services services;
    services.prefs = &prefs;
    services.wallClock = &wallClock;
    services.locale = &locale;
    services.links = &links;
    // Made with the engine, which they post their answers to; they outlive it, so that nothing the game
    // lets go of while it is torn down reaches a service that is gone.
    std::unique_ptr<desktop::LocalAdNetwork> ads;
    std::unique_ptr<desktop::LocalGameServices> gameServices;

    int exitCode = 0;
    FrameStats stats;
    {
        GameSession session(SessionOptions{options.dataDir, TESSARIN_VERSION, FreshSeed()}, settings,
                            services, &audio);
        engine::Engine& engine = session.GetEngine();
        engine.GetLog().keep = 1000;
        engine.GetLog().sink = [](const std::string& line) { std::cerr << line << '\n'; };
        forward.log = &engine.GetLog();
        ads = std::make_unique<desktop::LocalAdNetwork>(engine, adOptions, std::random_device{}());
        gameServices = std::make_unique<desktop::LocalGameServices>(engine, folder);
        services.ads = ads.get();
        services.gameServices = gameServices.get();
        // Gone before the engine, whose log its dependency checks may still write to; out of the game's
        // reach before it goes.
        desktop::JsonLinesAnalytics analytics(folder, log);
        services.analytics = &analytics;
        struct Withdraw {
            platform::Services& services;
            ~Withdraw() { services.analytics = nullptr; }
        } withdraw{services};
        forward.Write("renderer: " + renderer.name + " (" + renderer.reason + ")");
        try {
            session.Launch(options.firstScreen);
        } catch (const config::LayoutError& e) {
            std::cerr << e.what() << '\n';
            forward.log = nullptr;
            return 1;
        }

        sdl::SceneRenderer scene(renderer.renderer, options.dataDir / "art",
                                 options.dataDir / "fonts" / kFont, log);
        sdl::WindowState state;
        sdl::InputMapper input;
        AutoPlay autoplay;
        int pixelsWide = 1, pixelsHigh = 1;
        sdl::OverlayInput overlays({
            [&](float x, float y) { return ads->Tap(x, y, pixelsWide, pixelsHigh); },
            [&] { return ads->CoversWindow(); },
            [&] { return gameServices->CloseScreen(); },
        });
        sdl::FrameLimiter limiter(renderer.vsync);
        bool paused = false, closing = false;
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const Uint64 loopStart = SDL_GetPerformanceCounter();
        Uint64 previous = loopStart;

        // The services' screens go into the scene's composed frame, so an unchanged window costs a copy.
        desktop::LocalAdNetwork::View adView;
        desktop::GameServicesScreen servicesScreen;
        uint64_t renders = 0;
        sdl::SceneRenderer::Overlay overlay;
        overlay.draw = [&] {
            // Adverts last: they take a tap before a services screen does.
            sdl::DrawGameServicesOverlay(renderer.renderer, scene.Texts(), servicesScreen, pixelsWide,
                                         pixelsHigh);
            sdl::DrawAdOverlay(renderer.renderer, scene.Texts(), adView, pixelsWide, pixelsHigh);
        };
        engine.render = [&] {
            if (!state.Visible())
                return;
            ads->FillView(pixelsWide, pixelsHigh, adView);
            servicesScreen = gameServices->Screen();
            overlay.fingerprint = OverlayFingerprint(adView, servicesScreen, ++renders);
            scene.Draw(engine.GetWorld(), pixelsWide, pixelsHigh, &overlay);
            SDL_RenderPresent(renderer.renderer);
            if (stats.presented++ == 0 && launchAge)
                stats.startup =
                    *launchAge +
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
        };
        for (long long frame = 0;; ++frame) {
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            const double delta = static_cast<double>(frameStart - previous) / frequency;
            previous = frameStart;
            if (frame >= 2)
                stats.longest = std::max(stats.longest, delta);

            int pointsWide = 1, pointsHigh = 1;
            window->SizeInPoints(pointsWide, pointsHigh);
            SDL_GetRendererOutputSize(renderer.renderer, &pixelsWide, &pixelsHigh);
            input.SetWindowSize(pointsWide, pointsHigh, pixelsWide, pixelsHigh);
            engine.GetInput().SetScreenSize(pixelsWide, pixelsHigh);

            if (options.autoplay)
                autoplay.Step(engine);
            const bool wasPaused = paused;
            closing = PumpEvents(*window, state, overlays, input, engine, paused) || closing;
            if (options.seconds > 0 &&
                static_cast<double>(frameStart - loopStart) / frequency >= options.seconds)
                closing = true;
            // Closing tells the game it goes to the background first, as leaving a phone app does, so
            // it saves; that frame is the last.
            if (closing && !paused) {
                paused = true;
                engine.PostPause(true);
            }
            try {
                engine.Frame(delta, delta);
            } catch (const config::LayoutError& e) {
                std::cerr << e.what() << '\n';
                exitCode = 1;
                break;
            } catch (const std::exception& e) {
                std::cerr << "tessarin: " << e.what() << '\n';
                exitCode = 1;
                break;
            }
            // The store is made durable when the app goes to the background, after the game has
            // had the notice (and saved what it keeps).
            if (paused && !wasPaused)
                prefs.Flush();
            if (frame == 0)
                stats.firstFrame = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
            if (closing || engine.QuitRequested())
                break;
            if (state.Visible())
                limiter.Wait(engine.TargetFrameRate());
            else
                SDL_WaitEventTimeout(nullptr, 100); // nothing to draw: wake for events, ten frames a second
        }
        engine.render = nullptr;
        prefs.Flush();
        forward.log = nullptr;
    }
    if (!sdl::WritePlacement(folder / kPlacementFile, window->Placement()))
        std::cerr << "tessarin: cannot remember the window's size in " << (folder / kPlacementFile).string()
                  << '\n';
    if (options.timing)
        PrintTiming(stats, renderer);
    return exitCode;
}

int RunScreenshot(const fs::path& dataDir, const fs::path& pngFile, const std::string& scriptFile) {
    RunnerOptions runnerOptions{dataDir, false, &std::cout, &std::cerr};
    std::unique_ptr<ScenarioRunner> runner;
    try {
        runner = std::make_unique<ScenarioRunner>(runnerOptions);
        int code = 0;
        if (scriptFile == "-") {
            code = runner->Run(std::cin);
        } else {
            std::ifstream in(scriptFile);
            if (!in) {
                std::cerr << "script error: cannot read " << scriptFile << '\n';
                return 2;
            }
            code = runner->Run(in);
        }
        if (code != 0)
            return code;
    } catch (const config::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    if (!runner->Launched()) {
        std::cerr
            << "tessarin: the script never starts the game (start or load), so there is nothing to draw\n";
        return 1;
    }
    sdl::SdlLibraries libraries(0);
    if (!libraries.Ok()) {
        std::cerr << "tessarin: cannot draw: " << libraries.Error() << '\n';
        return 1;
    }
    try {
        sdl::OffscreenTarget target(runner->ScreenWidth(), runner->ScreenHeight());
        sdl::SceneRenderer scene(target.Renderer(), dataDir / "art", dataDir / "fonts" / kFont,
                                 [](const std::string& line) { std::cerr << line << '\n'; });
        // A picture shown at two sizes gets its second size once that has held for a few frames.
        for (int i = 0; i < sdl::SizeSettling::FramesToSettle; ++i)
            scene.Draw(runner->GetEngine().GetWorld(), target.Width(), target.Height());
        std::string error;
        if (!target.SavePng(pngFile, error)) {
            std::cerr << "tessarin: cannot write " << pngFile.string() << ": " << error << '\n';
            return 1;
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "tessarin: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace app
