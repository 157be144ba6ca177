#include "online/RegisterOnline.h"

#include "engine/Registry.h"
#include "online/GameServiceIds.h"
#include "online/GameServicesController.h"

namespace Tessarin {

void RegisterOnline(engine::Registry& registry) {
    registry.AddStatic<GameServiceIds>("GameServiceIds");
    registry.AddBehaviour<GameServicesController>("GameServicesController")
        .Op("InitGameServices", &GameServicesController::InitGameServices)
        .Op("ReportAchievment", &GameServicesController::ReportAchievment)
        .Op("SubmitScoreToLeaderBoard", &GameServicesController::SubmitScoreToLeaderBoard)
        .Op("ShowAchievementsUI", &GameServicesController::ShowAchievementsUI)
        .Op("ShowLeaderBoard", &GameServicesController::ShowLeaderBoard)
        .Op("OnAchievmentSuccess", &GameServicesController::OnAchievmentSuccess)
        .Op("OnAchievmentFailure", &GameServicesController::OnAchievmentFailure);
}

} // namespace Tessarin
