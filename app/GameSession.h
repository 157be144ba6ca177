#pragma once
// One launch of the game: the class registry, the engine, the screens' layout data and the services
// the backend chose. The scenario runner, the window and the tests all run the game through it.
#include <filesystem>
#include <memory>
#include <string>

#include "config/ScreenLoader.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/NullServices.h"
#include "platform/Services.h"

namespace app {

struct SessionOptions {
    std::filesystem::path dataDir;
    std::string versionName;
    int32_t seed = 1;
};

class GameSession {
public:
    // Registers the game's classes with their initial class-wide values; nothing is read yet.
    GameSession(const SessionOptions& options, const config::Settings& settings, platform::Services& services,
                engine::AudioOutput* audio);
    ~GameSession();

    engine::Engine& GetEngine() { return *engine_; }
    engine::Registry& GetRegistry() { return registry_; }
    const config::Settings& GetSettings() const { return settings_; }

    // Fills the empty service slots, reads and checks every screen's layout data (throws
    // config::LayoutError), captures the device culture and asks for the first screen; the next frame
    // loads it.
    void Launch(int firstScreen);
    // Puts a null provider in every service slot that is empty. Launch does it; a backend that takes a
    // service away while the game still runs does it again. The session's providers leave their slots
    // when it ends.
    void FillEmptyServices() { nulls_->FillEmpty(); }
    // Loads the player profile as the main menu would, and nothing else of its start-up.
    void LoadProfileOnly();

private:
    engine::Registry registry_;
    const config::Settings& settings_;
    platform::Services& services_;
    std::filesystem::path dataDir_;
    std::unique_ptr<config::ScreenLoader> loader_;
    // Made with the engine, which they log and answer to; they outlive it, as the game may still call
    // them while it is torn down.
    std::unique_ptr<platform::NullServices> nulls_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace app
