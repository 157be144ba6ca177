#include "app/LocalAdNetworkOptions.h"

#include <string>

#include "config/Settings.h"

namespace app {

namespace {
double Read(const config::Settings& settings, const char* key, double low, double high, const char* range) {
    const double value = settings.GetNumber(key);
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
    return options;
}

} // namespace app
