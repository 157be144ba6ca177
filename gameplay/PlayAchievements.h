#pragma once
// Where the play screen reports a bonus stage reached to the game services' achievements.
#include <cstdint>

namespace Tessarin {

// Reports achievement `index` with `progress` in percent, when a game-services controller exists.
void ReportBonusAchievement(int32_t index, float progress);

} // namespace Tessarin
