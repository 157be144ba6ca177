/*
 * Builds the desktop services around one GameSession and takes them down in an order that keeps
 * calls and log lines away from destroyed objects. The session takes the services struct by
 * reference before its slots are filled; the constructor body then makes the services that need
 * the engine and fills them in. Launch hands over to the session, so Record has to come before it.
 * Lines from the services pass through one forwarder, which changes its target as the engine comes
 * and goes.
 */
#include "app/DesktopGame.h"

#include <chrono>
#include <iostream>
#include <random>

#include <unistd.h>

#include "frontend/GameEntry.h"

namespace app {

namespace {
// A new deal every time the game is opened; tournaments seed the generator themselves.
int32_t FreshSeed() {
    // The upper half of the clock is folded into the lower, which the cast keeps, and the process
    // id can tell apart two launches in the same tick. The mask clears the sign bit, so the seed
    // is never negative.
    auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<int32_t>((now ^ (now >> 32) ^ static_cast<uint64_t>(getpid())) & 0x7fffffff);
}
} // namespace

void LogForward::Write(const std::string& line) const {
    // The engine log's sink already writes to the file, so going on past this branch would put the
    // line there twice.
    if (log) {
        log->Write(line);
        return;
    }
    if (file)
        file->Write(line);
    std::cerr << line << '\n';
}

// Members are made in the order of their declaration: the log file exists before audio or locale
// can write a line, and the engine exists before the body makes the services that post to it.
DesktopGame::DesktopGame(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                         const std::filesystem::path& stateFolder, bool verbose,
                         const config::Settings& settings, const desktop::LocalAdNetwork::Options& adOptions,
                         const desktop::LocalGameServices::Options& gameServicesOptions,
                         LaunchLinks launchLinks)
    : seed(FreshSeed()), logFile(stateFolder), forward{nullptr, &logFile},
      log([this](const std::string& line) { forward.Write(line); }),
      // No sound device is for the player to know: on stderr whatever the log's verbosity.
      audio(dataDir / "sfx", log,
            [this](const std::string& line) {
                // A forwarder without an engine log takes the file-and-stderr branch, which does
                // not look at the verbose flag.
                LogForward{nullptr, &logFile}.Write(line);
            }),
      prefs(folder, log), locale(log),
      links(log, desktop::XdgLinkOpener::SchemeOf(settings.GetString("m_Schema"))),
      session(SessionOptions{dataDir, TESSARIN_VERSION, seed}, settings, services, &audio),
      analytics(folder, log) {
    engine::Engine& engine = session.GetEngine();
    engine.GetLog().keep = 1000;
    engine.GetLog().sink = [this, verbose](const std::string& line) {
        logFile.Write(line);
        if (verbose)
            std::cerr << line << '\n';
    };
    // Set after the sink, so that the first line forwarded to the engine's log also reaches the
    // file.
    forward.log = &engine.GetLog();
    ads = std::make_unique<desktop::LocalAdNetwork>(engine, adOptions, std::random_device{}());
    gameServices = std::make_unique<desktop::LocalGameServices>(engine, folder, gameServicesOptions);
    http = std::make_unique<desktop::CurlHttp>(engine,
                                               desktop::CurlHttpOptions{settings.GetString("http.caFile")});
    // Reminders are on unless the setting is present and false.
    notifications = std::make_unique<desktop::DesktopNotifications>(
        wallClock,
        desktop::DesktopNotifications::Options{!settings.Has("reminders.enabled") ||
                                                   settings.GetBool("reminders.enabled"),
                                               "Tessarin", dataDir / "art"},
        log, [&engine](std::function<void()> event) { engine.PostOutsideEvent(std::move(event)); });
    engine.AddPoller([this] { notifications->Poll(); });
    attribution = std::make_unique<desktop::DesktopAttribution>(engine, std::move(launchLinks.launch),
                                                                std::move(launchLinks.listener));
    engine.AddPoller([this] { links.Reap(); });
    // The sound device is open once the first frame is on screen (a window starts opening it ahead),
    // unless a sound asked for opened it sooner.
    engine.AddPoller([this, &engine] {
        if (engine.GetTime().frame > 1)
            audio.OpenDevice();
    });
    // The slots hold plain pointers; the members of this object stay the owners.
    services.prefs = &prefs;
    services.wallClock = &wallClock;
    services.locale = &locale;
    services.links = &links;
    services.ads = ads.get();
    services.gameServices = gameServices.get();
    services.http = http.get();
    services.notifications = notifications.get();
    services.analytics = &analytics;
    services.attribution = attribution.get();
}

void DesktopGame::Record(RecorderOptions options) {
    // The caller's seed and log are replaced, so the recording names the seed the session was
    // really given.
    options.seed = seed;
    options.log = [this](const std::string& line) { forward.Write(line); };
    recorder =
        std::make_unique<SessionRecorder>(std::move(options), session.GetSettings(), services, Engine());
}

void DesktopGame::Launch(int firstScreen) {
    // Beside the screens' check and the first screen's build, which come before the first date read.
    if (Tessarin::ReadsSavedDates(firstScreen))
        locale.PrepareReading(locale.DeviceCultureName());
    // This only asks for the screen, which the next frame loads, so the profile loaded below is
    // there before the screen is.
    session.Launch(firstScreen);
    if (firstScreen != 0)
        session.LoadProfileOnly();
}

DesktopGame::~DesktopGame() {
    // The services declared above the session outlive its engine and may still write lines, which
    // must not go to a log that is gone.
    forward.log = nullptr;
    services.analytics = nullptr;
    // Only empty slots are filled, so this has to follow the clearing of analytics. The game's
    // last analytics calls then reach a null provider.
    session.FillEmptyServices();
}

} // namespace app
