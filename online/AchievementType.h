#pragma once
// What an achievement counts.
#include "engine/Reflection.h"

namespace Tessarin {

enum class AchievementType {
    planks = 0,
    Count = 1,
};

} // namespace Tessarin

template <> struct engine::EnumNames<Tessarin::AchievementType> {
    static constexpr const char* names[] = {"planks", "Count"};
};
