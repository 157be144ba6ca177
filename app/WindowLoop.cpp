#include "app/WindowLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/AutoPlay.h"
#include "app/BackgroundGate.h"
#include "app/OverlayFingerprint.h"
#include "backends/sdl/AdNetworkOverlay.h"
#include "backends/sdl/BannerStrip.h"
#include "backends/sdl/EventPumping.h"
#include "backends/sdl/FrameLimiter.h"
#include "backends/sdl/GameServicesOverlay.h"
#include "backends/sdl/GamepadPolling.h"
#include "backends/sdl/InputMapper.h"
#include "backends/sdl/OverlayInput.h"
#include "backends/sdl/RedrawEvents.h"
#include "backends/sdl/SceneRenderer.h"
#include "backends/sdl/WindowState.h"
#include "config/ScreenLoader.h"

namespace app {

namespace {

constexpr const char* kFont = "DejaVuSans-Bold.ttf";

// Hands the events since the last frame to the window, the overlays, the input and the game; true when
// the player closed the window. Focus and visibility changes reach the game as pause and resume, and
// make the scene draw its next frame whatever it holds. At most one pump a frame (when one is due:
// sdl::EventPumping), then the queue is read without pumping again (SDL_PollEvent would push and take
// a marker event to the same end).
bool PumpEvents(sdl::EventPumping& pumping, double now, sdl::Window& window, sdl::WindowState& state,
                sdl::OverlayInput& overlays, sdl::InputMapper& input, engine::Engine& engine,
                sdl::SceneRenderer& scene, bool& paused) {
    bool closed = false;
    SDL_Event event;
    pumping.BeforeEvents(now);
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_QUIT) {
            closed = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            window.Handle(event.window);
            if (sdl::NeedsRedraw(event.window))
                scene.Invalidate();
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

// Where the services' screens can draw: a services screen or a video anywhere, a banner in its strip.
std::optional<SDL_Rect> OverlayArea(const desktop::LocalAdNetwork::View& ad,
                                    const desktop::GameServicesScreen& screen) {
    if (ad.video || screen.open != desktop::GameServicesScreen::Kind::None)
        return std::nullopt;
    if (!ad.banner)
        return SDL_Rect{0, 0, 0, 0};
    const auto left = static_cast<int>(std::floor(ad.bannerRect.x)) - 1;
    const auto top = static_cast<int>(std::floor(ad.bannerRect.y)) - 1;
    return SDL_Rect{left, top, static_cast<int>(std::ceil(ad.bannerRect.x + ad.bannerRect.w)) + 1 - left,
                    static_cast<int>(std::ceil(ad.bannerRect.y + ad.bannerRect.h)) + 1 - top};
}

} // namespace

int RunFrames(DesktopGame& game, sdl::Window& window, const sdl::WindowRenderer& renderer,
              const WindowOptions& options, const LaunchMoment& launch, FrameStats& stats) {
    engine::Engine& engine = game.Engine();
    sdl::SceneRenderer scene(renderer.renderer, options.dataDir / "art", options.dataDir / "fonts" / kFont,
                             game.log, sdl::WindowPictureOptions());
    sdl::WindowState state;
    sdl::InputMapper input;
    AutoPlay autoplay;
    int pixelsWide = 1, pixelsHigh = 1;
    sdl::OverlayInput overlays({
        [&](float x, float y) { return game.ads->Tap(x, y, pixelsWide, pixelsHigh); },
        [&] { return game.ads->CoversWindow(); },
        [&] { return game.gameServices->CloseScreen(); },
    });
    sdl::FrameLimiter limiter(renderer.vsync);
    sdl::GamepadPolling gamepads;
    sdl::EventPumping pumping(window.Get());
    game.notifications->onActivated = [&window] {
        SDL_RestoreWindow(window.Get());
        SDL_RaiseWindow(window.Get());
    };
    BackgroundGate gate;
    bool paused = false, closing = false;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 loopStart = SDL_GetPerformanceCounter();

    // The services' screens are drawn over the scene and count in its fingerprint, so a window where
    // nothing changed is neither drawn nor presented.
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
        game.ads->FillView(pixelsWide, pixelsHigh, adView);
        servicesScreen = game.gameServices->Screen();
        overlay.fingerprint = OverlayFingerprint(adView, servicesScreen, ++renders);
        overlay.area = OverlayArea(adView, servicesScreen);
        if (!scene.Draw(engine.GetWorld(),
                        sdl::BannerStrip::Of(adView, pixelsHigh).Fit(pixelsWide, pixelsHigh), &overlay))
            return;
        SDL_RenderPresent(renderer.renderer);
        if (stats.presented++ == 0 && launch.processAge)
            stats.startup =
                *launch.processAge +
                std::chrono::duration<double>(std::chrono::steady_clock::now() - launch.at).count();
    };
    // A link another launch handed over: the player asked for the game, so it comes forward.
    game.attribution->onHandOff = [&window] { window.Raise(); };
    int exitCode = 0;
    for (long long frame = 0;;) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();

        // The game's view is the window less the banner's strip: pointers reach the engine in it.
        int pointsWide = 1, pointsHigh = 1;
        window.SizeInPoints(pointsWide, pointsHigh);
        window.SizeInPixels(renderer.renderer, pixelsWide, pixelsHigh);
        game.ads->FillView(pixelsWide, pixelsHigh, adView);
        const sdl::BannerStrip strip = sdl::BannerStrip::Of(adView, pixelsHigh);
        input.SetWindowSize(pointsWide, pointsHigh, pixelsWide, pixelsHigh);
        input.SetViewTop(strip.top);
        engine.GetInput().SetScreenSize(pixelsWide, strip.ViewHeight(pixelsHigh));

        // It plays only a game that runs: strikes made in the background would all land at the return.
        if (options.autoplay && !paused)
            autoplay.Step(engine);
        const bool wasPaused = paused;
        const double now = static_cast<double>(frameStart - loopStart) / frequency;
        gamepads.BeforeEvents(now, input.OpenGamepads() > 0);
        closing = PumpEvents(pumping, now, window, state, overlays, input, engine, scene, paused) || closing;
        game.notifications->SetInBackground(paused);
        if (options.seconds > 0 && now >= options.seconds)
            closing = true;
        // Closing tells the game it goes to the background first, as leaving a phone app does, so
        // it saves; that frame is the last.
        if (closing && !paused) {
            paused = true;
            engine.PostPause(true);
        }
        if (game.recorder && paused != wasPaused)
            game.recorder->Pause(paused);
        const std::optional<BackgroundGate::Step> step = gate.Next(now, paused);
        if (!step) {
            // The game stands still in the background; a window still on screen keeps its picture.
            // Reminders still come on the wall clock, and a click on one brings the window back.
            if (closing)
                break;
            game.notifications->Poll();
            if (engine.render)
                engine.render();
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (frame >= 2 && !step->resumed)
            stats.longest = std::max(stats.longest, step->realDelta);
        if (game.recorder)
            game.recorder->BeforeFrame();
        try {
            engine.Frame(step->gameDelta, step->realDelta);
        } catch (const config::LayoutError& e) {
            std::cerr << e.what() << '\n';
            exitCode = 1;
            break;
        } catch (const std::exception& e) {
            std::cerr << "tessarin: " << e.what() << '\n';
            exitCode = 1;
            break;
        }
        if (game.recorder)
            game.recorder->AfterFrame(step->realDelta);
        // The store is made durable when the app goes to the background, after the game has
        // had the notice (and saved what it keeps).
        if (paused && !wasPaused)
            game.prefs.Flush();
        ++stats.stepped;
        if (frame++ == 0)
            stats.firstFrame = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        if (closing || engine.QuitRequested())
            break;
        limiter.Wait(engine.TargetFrameRate(), &pumping);
    }
    engine.render = nullptr;
    game.attribution->onHandOff = nullptr;
    return exitCode;
}

} // namespace app
