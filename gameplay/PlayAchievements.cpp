/*
 * Forwards a bonus stage's progress to the live game-services controller, or drops it without one.
 */
#include "gameplay/PlayAchievements.h"

#include "online/GameServicesController.h"

namespace Tessarin {

void ReportBonusAchievement(int32_t index, float progress) {
    if (GameServicesController::instance)
        GameServicesController::instance->ReportAchievment(index, progress);
}

} // namespace Tessarin
