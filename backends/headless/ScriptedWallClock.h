#pragma once
#include "platform/WallClock.h"

namespace headless {

// A wall clock that moves only when the script or its frames move it.
class ScriptedWallClock : public platform::WallClock {
public:
    TimePoint Now() const override { return now_; }
    void Set(TimePoint t) { now_ = t; }
    void Advance(double seconds) {
        now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds));
    }

private:
    TimePoint now_{};
};

} // namespace headless
