/*
 * Enters GameServiceIds and GameServicesController, the latter with seven of its methods, in the
 * registry passed in; nothing is created or started here.
 */
#include "online/RegisterOnline.h"

#include "engine/Registry.h"
#include "online/GameServiceIds.h"
#include "online/GameServicesController.h"

namespace Tessarin {

void RegisterOnline(engine::Registry& registry) {
    CLASS_WIDE(registry, GameServiceIds);
    BEHAVIOUR(registry, GameServicesController)
        .OP(InitGameServices)
        .OP(ReportAchievment)
        .OP(SubmitScoreToLeaderBoard)
        .OP(ShowAchievementsUI)
        .OP(ShowLeaderBoard)
        .OP(OnAchievmentSuccess)
        .OP(OnAchievmentFailure);
}

} // namespace Tessarin
