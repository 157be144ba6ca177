#pragma once
// The coins a run pays out: the whole part of its fractional income, as a 32-bit count.
#include <cmath>
#include <cstdint>

#include "profile/InventoryController.h"
#include "profile/Saturating.h"

namespace Tessarin {

inline int32_t RunCoins() {
    return ToInt32Saturated(std::floor(static_cast<double>(InventoryController::m_GameplayCoins)));
}

} // namespace Tessarin
