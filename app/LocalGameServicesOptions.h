#pragma once
// The local game services' options, as the deployment settings give them: gameServices.signInFail and
// gameServices.reportFail (chances, 0..1), and gameServices.name.NAME, the display name of the id that
// gameServices.NAME holds.
#include "backends/desktop/LocalGameServices.h"

namespace config {
class Settings;
}

namespace app {

// Throws config::SettingsError, naming the key, for a value out of its range.
desktop::LocalGameServices::Options LocalGameServicesOptions(const config::Settings& settings);

} // namespace app
