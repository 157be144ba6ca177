#include "app/WindowApp.h"

#include <SDL2/SDL.h>
#include <malloc.h>

#include <cstdlib>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/DesktopGame.h"
#include "app/FrameTiming.h"
#include "app/ProcessAge.h"
#include "app/ScenarioRunner.h"
#include "app/ScriptFile.h"
#include "app/TournamentRuns.h"
#include "app/WindowLaunchLink.h"
#include "app/WindowLoop.h"
#include "app/WindowSettings.h"
#include "backends/desktop/FilePreferenceStore.h"
#include "backends/desktop/LocalAdNetwork.h"
#include "backends/sdl/AdNetworkOverlay.h"
#include "backends/sdl/BannerStrip.h"
#include "backends/sdl/OffscreenTarget.h"
#include "backends/sdl/RendererChoice.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/SdlLibraries.h"
#include "backends/sdl/SizeSettling.h"
#include "backends/sdl/Window.h"
#include "backends/sdl/WindowPlacement.h"
#include "config/ScreenLoader.h"
#include "config/Settings.h"
#include "frontend/GameEntry.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "DejaVuSans-Bold.ttf";
constexpr const char* kPlacementFile = "window.txt";

// With no display SDL falls back on its offscreen driver by itself; a window nobody can see is no
// window, unless that driver was asked for (smoke tests ask for the dummy one).
bool CanOpenWindow(const sdl::SdlLibraries& libraries) {
    const char* chosen = libraries.Ok() ? SDL_GetCurrentVideoDriver() : nullptr;
    bool invisible = chosen && (std::string(chosen) == "offscreen" || std::string(chosen) == "dummy");
    if (libraries.Ok() && !(invisible && !std::getenv("SDL_VIDEODRIVER")))
        return true;
    std::cerr << "tessarin: no display to open a window on ("
              << (libraries.Ok() ? std::string("only the ") + chosen + " video driver" : libraries.Error())
              << "); run the game headless with --script FILE, or draw a screen into a picture with "
                 "--screenshot FILE.png --script FILE\n";
    return false;
}

// A data folder without the screen to open on is not the game's: said before any window opens. (A
// later screen that is missing says so with its own line when the game loads it.)
bool HasScreen(const fs::path& dataDir, int screen) {
    for (const auto& [number, file] : Tessarin::GameScreens())
        if (number == screen && !fs::exists(dataDir / "screens" / file)) {
            std::cerr << "tessarin: " << (dataDir / "screens" / file).string()
                      << " is missing: give --data the game's data folder\n";
            return false;
        }
    return true;
}

} // namespace

int RunWindow(const WindowOptions& options) {
    const LaunchMoment launch{SecondsSinceProcessStart(), std::chrono::steady_clock::now()};
    // One malloc arena for every thread. Each thread beside the main one (the raster workers, the
    // loaders) would otherwise get an arena of its own, and each kept about 0.4 MiB resident after a
    // first start's rasterising; the threads seldom allocate at the same time, and the first frame came
    // no later with them sharing one.
    mallopt(M_ARENA_MAX, 1);
    if (!HasScreen(options.dataDir, options.firstScreen))
        return 1;

    // Start: the link, which may go to a game already running; settings, SDL, the window and its
    // renderer, then the game on the desktop's services.
    LaunchDecision launchLink = DecideLaunch(LinkArguments{options.link, options.deepLinkValue}, std::cerr);
    if (launchLink.exitCode)
        return *launchLink.exitCode;
    const std::optional<WindowSettings> settings = LoadWindowSettings(options, std::cerr);
    if (!settings)
        return 1;
    sdl::SdlLibraries libraries(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!CanOpenWindow(libraries))
        return 1;
    const fs::path folder = desktop::DefaultDataFolder();
    // The game before the window, so that its sound device is probed on a thread while the window and
    // its renderer open: the menu's first frame plays a sound, and waited for the probing.
    std::optional<DesktopGame> launched;
    launched.emplace(options.dataDir, folder, desktop::DefaultStateFolder(), options.verbose,
                     settings->settings, settings->ads, settings->gameServices, std::move(launchLink.links));
    launched->audio.OpenDeviceAhead();
    std::optional<sdl::Window> window;
    try {
        window.emplace("Tessarin", sdl::ReadPlacement(folder / kPlacementFile, [](const std::string& line) {
                           std::cerr << "tessarin: " << line << '\n';
                       }));
    } catch (const std::runtime_error& e) {
        std::cerr << "tessarin: " << e.what() << '\n';
        return 1;
    }
    sdl::WindowRenderer renderer = sdl::CreateWindowRenderer(window->Get(), settings->driver);
    if (!renderer.renderer) {
        std::cerr << "tessarin: cannot draw in the window: " << renderer.reason << '\n';
        return 1;
    }
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> rendererOwner(renderer.renderer,
                                                                         SDL_DestroyRenderer);
    window->Show();
    FrameStats stats;
    int exitCode = 0;
    {
        DesktopGame& game = *launched;
        // Gamepads once the first frame is on screen: one plugged in is announced by SDL as it starts.
        game.Engine().AddPoller([&libraries, &engine = game.Engine()] {
            if (engine.GetTime().frame > 1)
                libraries.StartGamepads();
        });
        if (!game.logFile.Problem().empty())
            std::cerr << "tessarin: " << game.logFile.Problem() << '\n';
        game.forward.Write("renderer: " + renderer.name + " (" + renderer.reason + ")");
        game.Record(RecorderOptions{options.record, TournamentRunsFolder(), settings->defaults, 0,
                                    TESSARIN_VERSION, options.firstScreen, nullptr});
        try {
            game.Launch(options.firstScreen);
        } catch (const config::LayoutError& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }

        // Loop.
        exitCode = RunFrames(game, *window, renderer, options, launch, stats);
        game.recorder->Finish();

        // Stop: what the game saved on its way to the background is made durable before it goes.
        game.prefs.Flush();
    }
    launched.reset();
    if (const std::string problem = sdl::WritePlacement(folder / kPlacementFile, window->Placement());
        !problem.empty())
        std::cerr << "tessarin: cannot remember the window's size: " << problem << '\n';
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
            ScriptText script = ReadScriptFile(scriptFile);
            if (!script.text) {
                std::cerr << script.problem << '\n';
                return 2;
            }
            std::istringstream in(*script.text);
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
        // The script's banner, once it has loaded, takes its strip as the window's does.
        desktop::LocalAdNetwork::View adView;
        if (const headless::ScriptedAds* ads = runner->Game().GetAds())
            if (const auto position = ads->BannerOnScreen())
                desktop::LocalAdNetwork::PutBanner(adView, target.Width(), target.Height(), *position);
        sdl::SceneRenderer::Overlay overlay;
        overlay.draw = [&] {
            sdl::DrawAdOverlay(target.Renderer(), scene.Texts(), adView, target.Width(), target.Height());
        };
        const sdl::Letterbox view =
            sdl::BannerStrip::Of(adView, target.Height()).Fit(target.Width(), target.Height());
        // A picture shown at two sizes gets its second size once that has held for a few frames.
        for (int i = 0; i < sdl::SizeSettling::FramesToSettle; ++i)
            scene.Draw(runner->GetEngine().GetWorld(), view, &overlay);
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
