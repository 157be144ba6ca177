#pragma once
// The game with the real services of a desktop. Members are declared in the order of their lifetimes:
// each one is made before, and destroyed after, every member below it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameSession.h"
#include "app/SessionRecorder.h"
#include "backends/desktop/CurlHttp.h"
#include "backends/desktop/DesktopAttribution.h"
#include "backends/desktop/DesktopNotifications.h"
#include "backends/desktop/FilePreferenceStore.h"
#include "backends/desktop/IcuLocale.h"
#include "backends/desktop/JsonLinesAnalytics.h"
#include "backends/desktop/LocalAdNetwork.h"
#include "backends/desktop/LocalGameServices.h"
#include "backends/desktop/LogFile.h"
#include "backends/desktop/SystemWallClock.h"
#include "backends/desktop/XdgLinkOpener.h"
#include "backends/sdl/LogLine.h"
#include "backends/sdl/MixerAudio.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/Services.h"

namespace app {

// Lines of the backend and the services: to the engine's log while the game runs; before and after,
// to the log file and stderr.
struct LogForward {
    engine::Log* log = nullptr;
    desktop::LogFile* file = nullptr;
    void Write(const std::string& line) const;
};

// The links of this launch: the one it was started with, if any, and the socket later launches hand
// theirs to (app/WindowLaunchLink.h).
struct LaunchLinks {
    std::optional<desktop::LaunchLink> launch;
    std::unique_ptr<desktop::LinkListener> listener;
};

struct DesktopGame {
    // folder: the player's data folder (desktop::DefaultDataFolder()); stateFolder: where the log file
    // goes (desktop::DefaultStateFolder()). The game's log lines go to stderr too when verbose.
    DesktopGame(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                const std::filesystem::path& stateFolder, bool verbose, const config::Settings& settings,
                const desktop::LocalAdNetwork::Options& adOptions,
                const desktop::LocalGameServices::Options& gameServicesOptions, LaunchLinks launchLinks = {});
    // Takes analytics out of the game's reach before it goes, and stops forwarding to the engine's log.
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    engine::Engine& Engine() { return session.GetEngine(); }
    // Launches on `firstScreen`; the play screen opened on its own finds the player's profile loaded,
    // as the menu would have loaded it. A layout that cannot be read throws config::LayoutError.
    void Launch(int firstScreen);
    // Records the session from its launch on (app/SessionRecorder.h), with this game's seed and log;
    // called before Launch.
    void Record(RecorderOptions options);

    // The deal of this launch, unless a tournament seeds its own.
    const int32_t seed;
    desktop::LogFile logFile;
    LogForward forward;
    sdl::LogLine log;
    // Sounds and stores outlive every object of the game.
    sdl::MixerAudio audio;
    desktop::FilePreferenceStore prefs;
    desktop::SystemWallClock wallClock;
    desktop::IcuLocale locale;
    desktop::XdgLinkOpener links;
    // Made with the engine, which they post their answers to; they outlive it, so that nothing the
    // game lets go of while it is torn down reaches a service that is gone.
    std::unique_ptr<desktop::LocalAdNetwork> ads;
    std::unique_ptr<desktop::LocalGameServices> gameServices;
    std::unique_ptr<desktop::CurlHttp> http;
    // Polled from the engine's frames; the window loop tells it when the game is in the background.
    std::unique_ptr<desktop::DesktopNotifications> notifications;
    std::unique_ptr<desktop::DesktopAttribution> attribution;
    // What the game reaches.
    platform::Services services;
    // In front of the services above, which it outlives; made by Record.
    std::unique_ptr<SessionRecorder> recorder;
    GameSession session;
    // Gone before the engine, whose log its dependency checks may still write to.
    desktop::JsonLinesAnalytics analytics;
};

} // namespace app
