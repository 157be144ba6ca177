#include "app/LocalTimeText.h"

#include <ctime>

namespace app {

std::string LocalTimeText(platform::WallClock::TimePoint t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

} // namespace app
