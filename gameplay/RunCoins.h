#pragma once
// The coins a run pays out: the whole part of its fractional income, as a 32-bit count, and that
// payout multiplied by a doubling video.
#include <cmath>
#include <cstdint>

#include "profile/InventoryController.h"
#include "profile/Saturating.h"

namespace Tessarin {

inline int32_t RunCoins() {
    return ToInt32Saturated(std::floor(static_cast<double>(InventoryController::m_GameplayCoins)));
}

// A doubling video's prize: the payout times the offered multiplier, held at the 32-bit limits.
inline int32_t MultipliedCoins(int32_t multiplier, int32_t coins) {
    return AddSaturated(0, int64_t{multiplier} * coins);
}

} // namespace Tessarin
