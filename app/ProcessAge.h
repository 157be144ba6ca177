#pragma once
// How long this process has been running, for the start-up time of the window's timing line.
#include <optional>

namespace app {

// Seconds since this process was started: from the moment a launcher stamped just before its exec
// (CLOCK_MONOTONIC nanoseconds in FLOOR_T0_NS, as the performance floor's ./launch does, so the game
// and the floor are timed alike), else since the kernel started it, to the clock tick. None when the
// kernel does not say.
std::optional<double> SecondsSinceProcessStart();

} // namespace app
