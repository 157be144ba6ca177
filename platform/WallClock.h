#pragma once
#include <chrono>

namespace platform {

// The device's local date and time, which keeps counting while the app is closed. Never used for
// delays: those run on the engine's clocks.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~WallClock() = default;
    virtual TimePoint Now() const = 0;
};

} // namespace platform
