/*
 * Returns the clock's epoch at each reading; told_ is mutable so that the const Now can remember
 * having logged.
 */
#include "platform/NullWallClock.h"

#include "engine/Engine.h"

namespace platform {

WallClock::TimePoint NullWallClock::Now() const {
    if (!told_) {
        told_ = true;
        engine_.GetLog().Write("WallClock: no wall clock on this platform; the date stands still at "
                               "1970-01-01T00:00:00Z");
    }
    return TimePoint{};
}

} // namespace platform
