#pragma once
// The local ad network's options, as the deployment settings give them (ads.fill, ads.bannerFill,
// ads.loadDelay, ads.failToShow, ads.videoSeconds, ads.expirySeconds, and ads.offer.PLACEMENT for the
// words of each placement's video).
#include "backends/desktop/LocalAdNetwork.h"

namespace config {
class Settings;
}

namespace app {

// Throws config::SettingsError, naming the key, for a value out of its range.
desktop::LocalAdNetwork::Options LocalAdNetworkOptions(const config::Settings& settings);

} // namespace app
