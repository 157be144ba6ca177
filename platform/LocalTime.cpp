/*
 * Splits an instant into whole seconds, which the C library converts to local time, and a fraction
 * added back afterwards.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

LocalTime ToLocalTime(WallClock::TimePoint instant) {
    using namespace std::chrono;
    // Rounds down, so the fraction is never negative, even before 1970.
    const auto whole = floor<seconds>(instant);
    const std::time_t seconds = system_clock::to_time_t(whole);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    const local_days day{year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
    return day + hours{tm.tm_hour} + minutes{tm.tm_min} + std::chrono::seconds{tm.tm_sec} +
           duration_cast<microseconds>(instant - whole);
}

} // namespace platform
