#pragma once
// A local date and time without a time zone, as the device shows it: what the gift's date text holds.
// Microseconds keep every date from year 1 on in range, so differences are exact.
#include <chrono>

#include "platform/WallClock.h"

namespace platform {

using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

// 1 January of year 1, 00:00:00: the earliest date a date text can stand for.
inline constexpr LocalTime MinLocalTime{std::chrono::local_days{std::chrono::year{1} / 1 / 1}};

// The wall-clock instant as local time in the process's time zone, fraction of a second included.
LocalTime ToLocalTime(WallClock::TimePoint instant);

} // namespace platform
