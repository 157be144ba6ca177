#include "rewards/RegisterRewards.h"

#include "engine/Registry.h"
#include "rewards/LocalNotificationController.h"
#include "rewards/TimeBaseItemsController.h"

namespace Tessarin {

void RegisterRewards(engine::Registry& registry) {
    BEHAVIOUR(registry, LocalNotificationController).OP(CancelAll);
    BEHAVIOUR(registry, TimeBaseItemsController).OP(Init);
}

} // namespace Tessarin
