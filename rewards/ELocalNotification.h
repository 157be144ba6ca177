#pragma once
// The kind of a notification: its value is the notification's id and its name the intent data it
// carries back to the app.
#include "engine/Reflection.h"

namespace Tessarin {

enum class ELocalNotification {
    FreeCoin = 0,
    DailyGift = 1,
    Reminder = 2,
    Count = 3,
};

} // namespace Tessarin

template <> struct engine::EnumNames<Tessarin::ELocalNotification> {
    static constexpr const char* names[] = {"FreeCoin", "DailyGift", "Reminder", "Count"};
};
