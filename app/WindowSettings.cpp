/*
 * Builds the settings of a run in layers, each written over the one before: the shipped defaults,
 * the user's file if a place for it is found, then the assignments in the options. The options of
 * the ad network, the game services and the renderer are read from the merged result, so an
 * override reaches them too.
 */
#include "app/WindowSettings.h"

#include <cstdlib>
#include <filesystem>

#include "app/LocalAdNetworkOptions.h"
#include "app/LocalGameServicesOptions.h"

namespace app {

namespace fs = std::filesystem;

namespace {
fs::path UserSettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, and HOME is tried next.
    if (config && *config == '/')
        return fs::path(config) / "tessarin" / "settings.json";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".config" / "tessarin" / "settings.json";
    // An empty path tells the loader to skip the user's layer.
    return {};
}
} // namespace

std::optional<WindowSettings> LoadWindowSettings(const WindowOptions& options, std::ostream& err) {
    WindowSettings loaded;
    std::optional<sdl::RenderDriver> driver;
    try {
        loaded.defaults = config::Settings::LoadDefaults(options.dataDir / "settings.json");
        // Copied before anything is merged, so defaults keeps the shipped values.
        loaded.settings = loaded.defaults;
        if (fs::path user = UserSettingsFile(); !user.empty())
            loaded.settings.MergeFile(user);
        for (const auto& assignment : options.settings)
            loaded.settings.SetAssignment(assignment);
        loaded.ads = LocalAdNetworkOptions(loaded.settings);
        loaded.gameServices = LocalGameServicesOptions(loaded.settings);
        driver = sdl::ParseRenderDriver(
            loaded.settings.Has("render.driver") ? loaded.settings.GetString("render.driver") : "auto");
    } catch (const config::SettingsError& e) {
        err << e.what() << '\n';
        return std::nullopt;
    }
    // An unknown driver name comes back as none, not as a SettingsError.
    if (!driver) {
        err << "setting 'render.driver' takes auto, software or accelerated\n";
        return std::nullopt;
    }
    loaded.driver = *driver;
    return loaded;
}

} // namespace app
