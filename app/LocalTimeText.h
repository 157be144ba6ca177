#pragma once
#include <string>

#include "platform/WallClock.h"

namespace app {

// Local time as the scenario state shows it: YYYY-MM-DDTHH:MM:SS, seconds truncated.
std::string LocalTimeText(platform::WallClock::TimePoint t);
// The instant of a local date and time in the process's time zone (daylight saving as it applies).
platform::WallClock::TimePoint LocalTimePoint(int year, int month, int day, int hour, int minute, int second);

} // namespace app
