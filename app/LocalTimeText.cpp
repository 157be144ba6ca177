/*
 * Converts between instants and local calendar time through the C library, in the process's time
 * zone.
 */
#include "app/LocalTimeText.h"

#include <ctime>

namespace app {

std::string LocalTimeText(platform::WallClock::TimePoint t) {
    // Floor goes down to the whole second before 1970 too, and leaves to_time_t no fraction to
    // round.
    std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

platform::WallClock::TimePoint LocalTimePoint(int year, int month, int day, int hour, int minute,
                                              int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Negative makes mktime work out whether daylight saving applies; 0 would put summer times an
    // hour off.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace app
