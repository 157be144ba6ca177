/*
 * Reads the time from the system clock, which can jump when adjusted.
 */
#pragma once
#include "platform/WallClock.h"

namespace desktop {

class SystemWallClock : public platform::WallClock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

} // namespace desktop
