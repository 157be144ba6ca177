#include "rewards/RegisterRewards.h"

#include "engine/Registry.h"
#include "rewards/LocalNotificationController.h"
#include "rewards/TimeBaseItemsController.h"

namespace Tessarin {

void RegisterRewards(engine::Registry& registry) {
    registry.AddBehaviour<LocalNotificationController>("LocalNotificationController")
        .Op("CancelAll", &LocalNotificationController::CancelAll);
    registry.AddBehaviour<TimeBaseItemsController>("TimeBaseItemsController")
        .Op("Init", &TimeBaseItemsController::Init);
}

} // namespace Tessarin
