#pragma once
// The wall clock where the platform offers none: the date stands still at the start of 1970 (UTC), so
// nothing that waits for a date ever comes due. The first reading writes one line to the log; the
// clock is read often, so later ones write none.
#include "platform/WallClock.h"

namespace engine {
class Engine;
}

namespace platform {

class NullWallClock : public WallClock {
public:
    explicit NullWallClock(engine::Engine& engine) : engine_(engine) {}

    TimePoint Now() const override;

private:
    engine::Engine& engine_;
    mutable bool told_ = false;
};

} // namespace platform
