#pragma once
#include <string>

#include "platform/WallClock.h"

namespace app {

// Local time as the scenario state shows it: YYYY-MM-DDTHH:MM:SS, seconds truncated.
std::string LocalTimeText(platform::WallClock::TimePoint t);

} // namespace app
