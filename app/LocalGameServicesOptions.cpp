/*
 * Builds the local game services' options from the deployment settings: two checked failure
 * chances, and a table from ids to display names joined out of pairs of keys.
 */
#include "app/LocalGameServicesOptions.h"

#include <string>

#include "config/Settings.h"

namespace app {

namespace {
double Chance(const config::Settings& settings, const char* key) {
    const double value = settings.GetNumber(key);
    // Negated so that NaN fails too.
    if (!(value >= 0 && value <= 1))
        throw config::SettingsError(std::string("setting ") + key + " must be between 0 and 1");
    return value;
}
} // namespace

desktop::LocalGameServices::Options LocalGameServicesOptions(const config::Settings& settings) {
    desktop::LocalGameServices::Options options;
    options.signInFailure = Chance(settings, "gameServices.signInFail");
    options.reportFailure = Chance(settings, "gameServices.reportFail");
    const std::string prefix = "gameServices.name.";
    for (const auto& [key, value] : settings.All().items()) {
        if (!key.starts_with(prefix) || !value.is_string())
            continue;
        // gameServices.name.best leads to the key gameServices.best, whose value is the id that
        // "best"'s display name is stored under; a name without such a key is skipped.
        const std::string idKey = "gameServices." + key.substr(prefix.size());
        if (settings.Has(idKey))
            options.names.emplace(settings.GetString(idKey), value.get<std::string>());
    }
    return options;
}

} // namespace app
