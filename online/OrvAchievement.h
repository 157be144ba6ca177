#pragma once
// One achievement of the game services: the service's id and the value at which it is complete.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Reflection.h"
#include "online/AchievementType.h"

namespace Tessarin {

struct OrvAchievement {
    AchievementType m_Type;
    std::string m_ID;
    // Kept with the record; reporting sends a percentage and never consults it.
    int32_t m_CompletionValue;
    // Never written.
    int32_t m_CurrentValue = 0;

    OrvAchievement(AchievementType _type, std::string _ID, int32_t _CompletionVal)
        : m_Type(_type), m_ID(std::move(_ID)), m_CompletionValue(_CompletionVal) {}

    void Fields(engine::FieldVisitor& v) {
        FIELD(m_Type);
        FIELD(m_ID);
        FIELD(m_CompletionValue);
        FIELD(m_CurrentValue);
    }
};

} // namespace Tessarin
