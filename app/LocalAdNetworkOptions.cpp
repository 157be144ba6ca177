/*
 * Builds the local ad network's options from the deployment settings, checking each number against
 * its range, and gathers the offer texts by scanning all settings for their prefix.
 */
#include "app/LocalAdNetworkOptions.h"

#include <string>

#include "config/Settings.h"

namespace app {

namespace {
double Read(const config::Settings& settings, const char* key, double low, double high, const char* range) {
    const double value = settings.GetNumber(key);
    // The range test is negated so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(value >= low && value <= high))
        throw config::SettingsError(std::string("setting ") + key + " must be " + range);
    return value;
}
} // namespace

desktop::LocalAdNetwork::Options LocalAdNetworkOptions(const config::Settings& settings) {
    constexpr double kLongest = 3600;
    desktop::LocalAdNetwork::Options options;
    options.fill = Read(settings, "ads.fill", 0, 1, "between 0 and 1");
    options.bannerFill = Read(settings, "ads.bannerFill", 0, 1, "between 0 and 1");
    options.failToShow = Read(settings, "ads.failToShow", 0, 1, "between 0 and 1");
    options.loadDelay = Read(settings, "ads.loadDelay", 0, kLongest, "between 0 and 3600 seconds");
    options.videoSeconds = Read(settings, "ads.videoSeconds", 0, kLongest, "between 0 and 3600 seconds");
    options.expirySeconds = Read(settings, "ads.expirySeconds", 0, kLongest, "between 0 and 3600 seconds");
    // ads.offer.PLACEMENT: the words a video shown for that placement says to the player.
    const std::string offer = "ads.offer.";
    // A string under ads.offer.double becomes the offer for the placement "double". The bare
    // prefix with no placement after it, and values that are not strings, are passed over without
    // an error.
    for (const auto& [key, value] : settings.All().items())
        if (key.starts_with(offer) && key.size() > offer.size() && value.is_string())
            options.offers.emplace(key.substr(offer.size()), value.get<std::string>());
    return options;
}

} // namespace app
